#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltro::forms {

// A zero-filled array from calloc: large blocks come straight from the kernel as untouched pages, so the
// rows of a big grid that nobody has written cost no memory. T is trivially copyable; 0 means "not set".
template <class T> class ZeroArray {
public:
    ZeroArray() = default;
    ZeroArray(const ZeroArray&) = delete;
    ZeroArray& operator=(const ZeroArray&) = delete;
    ZeroArray(ZeroArray&& other) noexcept : data_(other.data_), size_(other.size_) {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    ZeroArray& operator=(ZeroArray&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~ZeroArray() { std::free(data_); }

    explicit ZeroArray(size_t size) : size_(size) {
        if (size == 0)
            return;
        data_ = static_cast<T*>(std::calloc(size, sizeof(T)));
        if (!data_)
            throw std::bad_alloc();
    }
    bool allocated() const { return data_ != nullptr; }
    size_t size() const { return size_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    T operator[](size_t i) const { return data_ ? data_[i] : T{}; }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
};

// Cell texts one after another in blocks of 1 MiB that never move, so that growing copies nothing. A text
// longer than a block gets consecutive block numbers in one allocation of its own. Offsets are 32-bit.
class TextArena {
public:
    static constexpr unsigned kBlockBits = 20;
    static constexpr size_t kBlock = size_t(1) << kBlockBits;

    // Bytes handed out, tails skipped at block ends included.
    size_t size() const { return end_; }
    size_t capacity() const { return blocks_.size() * kBlock; }
    char* at(uint32_t offset) { return blocks_[offset >> kBlockBits] + (offset & (kBlock - 1)); }
    const char* at(uint32_t offset) const { return blocks_[offset >> kBlockBits] + (offset & (kBlock - 1)); }
    // Copies the bytes in and gives their offset; false when 32-bit offsets cannot reach them.
    // `skipped` is what was left unused at the end of a block.
    bool append(const char* data, size_t length, uint32_t* offset, size_t* skipped);

private:
    std::vector<std::unique_ptr<char[]>> owned_;
    std::vector<char*> blocks_;
    size_t end_ = 0;
};

// The cells of a grid, row by row in flat arrays: the bytes of every cell as a slice of one buffer (text set
// as text is held as UTF-8, stored bytes as given, and either is shown by DisplayText, or by a text the
// caller gave with the bytes), and colours, bold, alignments, pictures and the callers' shown texts in
// arrays made only once some cell sets them.
class GridCells {
public:
    struct Span {
        uint32_t offset;
        uint32_t length;
    };

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Keeps the cells that still fit.
    void resize(int rows, int cols);
    // A new empty row at `at` (0 .. rows), the rows from there moving down.
    void insertRow(int at);
    void removeRow(int at);
    // Empties every cell: text, colours, bold, alignments and pictures.
    void clear();
    // Puts rows first .. first + order.size() - 1 in the order given (order[k] is the old row that
    // becomes row first + k), with everything they hold.
    void reorderRows(int first, const std::vector<int>& order);

    // The cell's bytes as DisplayText shows them, or the text given with them.
    QString text(int row, int col) const;
    // Holds the text's UTF-8.
    void setText(int row, int col, const QString& text);
    // The cell's bytes, valid until the next change of any cell.
    std::string_view bytes(int row, int col) const;
    void setBytes(int row, int col, std::string_view bytes);
    // Holds the bytes, shown as `shown` until the cell is set again.
    void setBytes(int row, int col, std::string_view bytes, const QString& shown);
    bool hasText(int row, int col) const { return cellSpan(row, col).length != 0; }

    // Colours as the runtime's longs; `set` false where no colour was given.
    long backColor(int row, int col, bool* set = nullptr) const { return color(back_, row, col, set); }
    long foreColor(int row, int col, bool* set = nullptr) const { return color(fore_, row, col, set); }
    void setBackColor(int row, int col, long color) { setColor(back_, row, col, color); }
    void setForeColor(int row, int col, long color) { setColor(fore_, row, col, color); }
    bool bold(int row, int col) const { return bold_[index(row, col)] != 0; }
    void setBold(int row, int col, bool on) { set(bold_, row, col, uint8_t(on ? 1 : 0)); }
    // -1 where the cell has none of its own.
    int alignment(int row, int col) const { return int(align_[index(row, col)]) - 1; }
    void setAlignment(int row, int col, int alignment) { set(align_, row, col, uint8_t(alignment + 1)); }
    // The picture's number in the caller's picture table, -1 for none.
    int picture(int row, int col) const { return int(picture_[index(row, col)]) - 1; }
    void setPicture(int row, int col, int number) { set(picture_, row, col, uint16_t(number + 1)); }
    int pictureAlignment(int row, int col) const { return int(pictureAlign_[index(row, col)]) - 1; }
    void setPictureAlignment(int row, int col, int alignment) {
        set(pictureAlign_, row, col, uint8_t(alignment + 1));
    }

    // Bytes held: the arrays and the text buffer (pages never written count too).
    size_t memoryBytes() const;

private:
    size_t index(int row, int col) const { return size_t(row) * size_t(cols_) + size_t(col); }
    Span cellSpan(int row, int col) const { return text_[index(row, col)]; }
    template <class T> void set(ZeroArray<T>& layer, int row, int col, T value) {
        if (!layer.allocated()) {
            if (value == T{})
                return;
            layer = ZeroArray<T>(size_t(rows_) * size_t(cols_));
        }
        layer[index(row, col)] = value;
    }
    long color(const ZeroArray<uint32_t>& layer, int row, int col, bool* set) const;
    void setColor(ZeroArray<uint32_t>& layer, int row, int col, long color);
    // Calls f on every layer.
    template <class F> void forEachLayer(F&& f) {
        f(text_);
        f(back_);
        f(fore_);
        f(bold_);
        f(align_);
        f(picture_);
        f(pictureAlign_);
        f(shown_);
    }
    void dropText(Span span) { garbage_ += span.length; }
    // Frees the shown text of the cell at `i`, if it has one.
    void dropShown(size_t i);
    void compactIfWasteful(bool always = false);

    int rows_ = 0;
    int cols_ = 0;
    ZeroArray<Span> text_;
    TextArena buffer_;
    QByteArray scratch_; // reused for each text set
    size_t garbage_ = 0;
    ZeroArray<uint32_t> back_;
    ZeroArray<uint32_t> fore_;
    ZeroArray<uint8_t> bold_;
    ZeroArray<uint8_t> align_;
    ZeroArray<uint16_t> picture_;
    ZeroArray<uint8_t> pictureAlign_;
    // A cell's shown text given with its bytes, where the display rule shows them otherwise: its number in
    // shownTexts_ plus one. Freed numbers are reused.
    ZeroArray<uint32_t> shown_;
    std::vector<QString> shownTexts_;
    std::vector<uint32_t> freeShown_;
};

} // namespace veltro::forms
