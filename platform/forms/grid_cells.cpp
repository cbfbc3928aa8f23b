/*
 * Keeps the cells of a grid in flat layers, one array for each property, indexed by row * columns
 * + column. A cell's text is a span into a block arena: a text that fits goes over the old one, a
 * longer one is appended, and the dead bytes left behind are counted until a compaction copies the
 * live texts out. Texts shown otherwise than by the display rule sit in a side table that cells
 * refer to by position plus one. Changes of shape rebuild the allocated layers and move spans, not
 * text bytes, so the layers and the row and column counts must change together.
 */
#include "platform/forms/grid_cells.h"

#include "platform/forms/stored_text.h"
#include "platform/forms/units.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace veltro::forms {
namespace {

// Stored colours: 0 is "not set"; bit 24 marks a set colour, bit 31 a system colour (&H800000nn).
constexpr uint32_t kColorSet = 0x01000000u;
constexpr uint32_t kSystemColor = 0x80000000u;

// A grid without rows or columns has null layers, and memcpy must not get a null pointer even for
// zero bytes.
template <class T> void CopyBlock(T* to, const T* from, size_t count) {
    if (count)
        std::memcpy(to, from, count * sizeof(T));
}

} // namespace

long GridCells::color(const ZeroArray<uint32_t>& layer, int row, int col, bool* set) const {
    // A layer that was never allocated reads as 0 here, so it needs no check of its own.
    const uint32_t v = layer[index(row, col)];
    if (set)
        *set = v != 0;
    if (v == 0)
        return 0;
    return long(v & 0xFFFFFFu) | ((v & kSystemColor) ? long(0x80000000L) : 0L);
}

void GridCells::setColor(ZeroArray<uint32_t>& layer, int row, int col, long color) {
    // The marker bit keeps black apart from "not set": black is stored as 0x01000000, and
    // &H8000000F as 0x8100000F, which color() reads back as &H8000000F.
    const uint32_t system = (color & 0x80000000L) ? kSystemColor : 0u;
    set(layer, row, col, uint32_t(color & 0xFFFFFF) | kColorSet | system);
}

QString GridCells::text(int row, int col) const {
    if (const uint32_t shown = shown_[index(row, col)])
        return shownTexts_[shown - 1];
    const Span s = cellSpan(row, col);
    if (s.length == 0)
        return QString();
    return DisplayText(std::string_view(buffer_.at(s.offset), s.length));
}

std::string_view GridCells::bytes(int row, int col) const {
    const Span s = cellSpan(row, col);
    if (s.length == 0)
        return std::string_view();
    return std::string_view(buffer_.at(s.offset), s.length);
}

// UTF-8 of the text into `out`; plain ASCII (nearly every cell) is copied without a converter.
static void ToUtf8(const QString& text, QByteArray& out) {
    const qsizetype n = text.size();
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype i = 0;
    while (i < n && p[i] < 0x80)
        ++i;
    if (i < n) {
        out = text.toUtf8();
        return;
    }
    out.resize(n);
    char* d = out.data();
    for (qsizetype k = 0; k < n; ++k)
        d[k] = char(p[k]);
}

void GridCells::setText(int row, int col, const QString& text) {
    ToUtf8(text, scratch_);
    setBytes(row, col, std::string_view(scratch_.constData(), size_t(scratch_.size())));
}

void GridCells::setBytes(int row, int col, std::string_view bytes, const QString& shown) {
    // This also drops the shown text the cell had before, so returning early below leaves no stale
    // one.
    setBytes(row, col, bytes);
    // Only a text other than the display rule's needs the layer.
    if (shown == DisplayText(bytes))
        return;
    uint32_t number;
    if (freeShown_.empty()) {
        shownTexts_.push_back(shown);
        number = uint32_t(shownTexts_.size());
    } else {
        // Reusing a freed number keeps the table from growing when the same cells are set again
        // and again.
        number = freeShown_.back();
        freeShown_.pop_back();
        shownTexts_[number - 1] = shown;
    }
    set(shown_, row, col, number);
}

// Empties the entry instead of erasing it, because erasing would shift the numbers that other
// cells hold.
void GridCells::dropShown(size_t i) {
    if (!shown_.allocated() || shown_[i] == 0)
        return;
    shownTexts_[shown_[i] - 1] = QString();
    freeShown_.push_back(shown_[i]);
    shown_[i] = 0;
}

void GridCells::setBytes(int row, int col, std::string_view bytes) {
    dropShown(index(row, col));
    const size_t length = bytes.size();
    if (length > std::numeric_limits<uint32_t>::max())
        throw FormsError(7, QStringLiteral("Out of memory"));
    Span old = cellSpan(row, col);
    // A cell without text has length 0, so a non-empty text for it goes on to the append below.
    // Writing 3 bytes over 5 keeps the offset and adds 2 to the garbage.
    if (length <= old.length) {
        // Shorter or equal text goes where the old one was.
        if (length == 0) {
            if (old.length == 0)
                return;
            dropText(old);
            text_[index(row, col)] = Span{0, 0};
            return;
        }
        std::memcpy(buffer_.at(old.offset), bytes.data(), length);
        garbage_ += old.length - length;
        text_[index(row, col)].length = uint32_t(length);
        return;
    }
    if (!text_.allocated())
        text_ = ZeroArray<Span>(size_t(rows_) * size_t(cols_));
    Span fresh{0, uint32_t(length)};
    size_t skipped = 0;
    // The old span is given up only after the append has succeeded, which is what lets a failure
    // leave the cell's text in place.
    if (!buffer_.append(bytes.data(), length, &fresh.offset, &skipped)) {
        // Offsets ran out: squeeze out the dead text and try once more; on failure the cell keeps its text.
        compactIfWasteful(true);
        old = cellSpan(row, col);
        if (!buffer_.append(bytes.data(), length, &fresh.offset, &skipped))
            throw FormsError(7, QStringLiteral("Out of memory"));
    }
    garbage_ += skipped;
    dropText(old);
    text_[index(row, col)] = fresh;
    // Must come after the new span is stored: compaction copies just what text_ refers to, so the
    // appended bytes would be lost otherwise.
    compactIfWasteful();
}

bool TextArena::append(const char* data, size_t length, uint32_t* offset, size_t* skipped) {
    size_t at = end_;
    *skipped = 0;
    // A text that would cross a block end starts at the next block, since neighbouring blocks need
    // not be adjacent in memory. With 6 bytes left in the block, a 10-byte text skips those 6.
    const size_t inBlock = at & (kBlock - 1);
    if (inBlock != 0 && inBlock + length > kBlock)
        at += kBlock - inBlock;
    const size_t end = at + length;
    if (end > (size_t(1) << 32))
        return false;
    if (end > capacity()) {
        // Rounds up to whole blocks: a text of 2.5 MiB gets three, cut from one allocation so that
        // it can be read as one piece. The unused rest of the last block serves later texts.
        const size_t count = (end - capacity() + kBlock - 1) / kBlock;
        owned_.emplace_back(new char[count * kBlock]);
        for (size_t k = 0; k < count; ++k)
            blocks_.push_back(owned_.back().get() + k * kBlock);
    }
    // An empty text at a block end may have no block behind its offset, so at() is not called for
    // it.
    if (length)
        std::memcpy(this->at(uint32_t(at)), data, length);
    *skipped = at - end_;
    *offset = uint32_t(at);
    end_ = end;
    return true;
}

// Without `always`, it runs once the garbage is at least one block and at least half of the
// buffer: 1.5 MiB dead of 3 MiB is compacted, 1 MiB dead of 3 MiB is not.
void GridCells::compactIfWasteful(bool always) {
    // Rewritten cells leave their old text behind; once that is most of the buffer, copy out the live text.
    if (!always && (garbage_ < TextArena::kBlock || garbage_ * 2 < buffer_.size()))
        return;
    TextArena live;
    const size_t n = text_.allocated() ? text_.size() : 0;
    for (size_t i = 0; i < n; ++i) {
        Span& s = text_[i];
        if (s.length == 0)
            continue;
        size_t skipped;
        // Reads through the old offset and then overwrites it with the new one, so buffer_ has to
        // stay as it is until the loop ends.
        live.append(buffer_.at(s.offset), s.length, &s.offset, &skipped);
    }
    buffer_ = std::move(live);
    garbage_ = 0;
}

void GridCells::resize(int rows, int cols) {
    if (rows == rows_ && cols == cols_)
        return;
    const int keepRows = std::min(rows, rows_);
    const int keepCols = std::min(cols, cols_);
    if (text_.allocated() || shown_.allocated()) {
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c)
                if (r >= keepRows || c >= keepCols) {
                    // Must run before the layers are rebuilt, while the spans and shown numbers of
                    // the cells cut off can still be read.
                    dropText(cellSpan(r, c));
                    dropShown(index(r, c));
                }
    }
    const size_t cells = size_t(rows) * size_t(cols);
    forEachLayer([&](auto& layer) {
        if (!layer.allocated())
            return;
        std::remove_reference_t<decltype(layer)> fresh(cells);
        for (int r = 0; r < keepRows; ++r)
            CopyBlock(fresh.data() + size_t(r) * size_t(cols), layer.data() + index(r, 0), size_t(keepCols));
        layer = std::move(fresh);
    });
    // Changed only now because index() above has to find rows by the old column count.
    rows_ = rows;
    cols_ = cols;
    compactIfWasteful();
}

// In a grid of 4 rows and 3 columns, a row inserted at 1 leaves elements 0 to 2, moves 3 to 11 to
// 6 to 14, and leaves 3 to 5 zero, which means empty. `at` beyond rows_ would make the second
// count wrap around.
void GridCells::insertRow(int at) {
    const size_t cells = size_t(rows_ + 1) * size_t(cols_);
    const size_t before = size_t(at) * size_t(cols_);
    forEachLayer([&](auto& layer) {
        if (!layer.allocated())
            return;
        std::remove_reference_t<decltype(layer)> fresh(cells);
        CopyBlock(fresh.data(), layer.data(), before);
        CopyBlock(fresh.data() + before + size_t(cols_), layer.data() + before, layer.size() - before);
        layer = std::move(fresh);
    });
    ++rows_;
}

// `at` must be an existing row. Removing row 1 of 4 with 3 columns keeps elements 0 to 2 and moves
// 6 to 11 down to 3 to 8.
void GridCells::removeRow(int at) {
    for (int c = 0; c < cols_; ++c) {
        dropText(cellSpan(at, c));
        dropShown(index(at, c));
    }
    const size_t cells = size_t(rows_ - 1) * size_t(cols_);
    const size_t before = size_t(at) * size_t(cols_);
    forEachLayer([&](auto& layer) {
        if (!layer.allocated())
            return;
        std::remove_reference_t<decltype(layer)> fresh(cells);
        CopyBlock(fresh.data(), layer.data(), before);
        CopyBlock(fresh.data() + before, layer.data() + before + size_t(cols_), cells - before);
        layer = std::move(fresh);
    });
    --rows_;
    compactIfWasteful();
}

void GridCells::clear() {
    // Assigning an empty array returns each layer to the unallocated state; the grid keeps its row
    // and column counts.
    forEachLayer([](auto& layer) { layer = std::remove_reference_t<decltype(layer)>(); });
    buffer_ = TextArena();
    garbage_ = 0;
    shownTexts_.clear();
    freeShown_.clear();
}

// With first 2 and order {4, 2, 3}, old row 4 becomes row 2 and old rows 2 and 3 become 3 and 4.
// The order must name each row of the range once: a repeated row would leave two cells sharing one
// span and one shown number, so changing one would disturb the other.
void GridCells::reorderRows(int first, const std::vector<int>& order) {
    const size_t width = size_t(cols_);
    forEachLayer([&](auto& layer) {
        if (!layer.allocated())
            return;
        using T = std::remove_reference_t<decltype(layer[0])>;
        // Rows are gathered in a copy first, as writing them straight back would overwrite rows
        // still to be read.
        std::vector<T> moved(order.size() * width);
        for (size_t k = 0; k < order.size(); ++k)
            CopyBlock(moved.data() + k * width, layer.data() + index(order[k], 0), width);
        CopyBlock(layer.data() + index(first, 0), moved.data(), moved.size());
    });
}

size_t GridCells::memoryBytes() const {
    size_t bytes = buffer_.capacity();
    // Lists the layers by hand, as forEachLayer is not const; a new layer has to be added in both
    // places.
    auto add = [&](const auto& layer) { bytes += layer.size() * sizeof(layer.data()[0]); };
    add(text_);
    add(back_);
    add(fore_);
    add(bold_);
    add(align_);
    add(picture_);
    add(pictureAlign_);
    add(shown_);
    for (const QString& shown : shownTexts_)
        bytes += sizeof(QString) + size_t(shown.capacity()) * sizeof(QChar);
    return bytes;
}

} // namespace veltro::forms
