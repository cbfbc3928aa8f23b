#include "frontend/core/data_source_text.h"

#include "frontend/core/dialogs.h"
#include "frontend/core/match_setting.h"
#include "platform/text/secret_text.h"

#include <algorithm>

namespace veltro {

namespace {

// The bytes of the UTF-8 character that begins with `lead`.
size_t Utf8Length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

} // namespace

ShownDataSource ShownDataSource::Masked(std::string_view dataSource, std::string_view password) {
    ShownDataSource s;
    s.real_ = std::string(dataSource);
    s.masked_ = true;
    const std::string maskedBytes = text::WithoutPassword(dataSource, password);
    const QString display = DisplayText(maskedBytes);
    // DisplayText read the bytes as UTF-8 unless the text is the same read byte by byte (Latin-1): for ASCII
    // alone the two agree, and so do the pieces below.
    const bool utf8 =
        display != QString::fromLatin1(maskedBytes.data(), static_cast<qsizetype>(maskedBytes.size()));
    const auto add = [&s](const QString& shown, size_t begin, size_t end, bool hidden) {
        const qsizetype at = s.shown_.size();
        s.shown_ += shown;
        s.pieces_.push_back({at, s.shown_.size(), begin, end, hidden});
    };
    size_t copied = 0;
    // One piece a character, shown as WithoutPassword and DisplayText show it.
    const auto literal = [&](size_t end) {
        while (copied < end) {
            const auto lead = static_cast<unsigned char>(s.real_[copied]);
            const size_t n = utf8 ? std::min(Utf8Length(lead), end - copied) : 1;
            const std::string_view bytes(s.real_.data() + copied, n);
            if (copied == 0 && bytes == "\xEF\xBB\xBF") {
                // A byte-order mark the display drops: the text stands for it only unchanged.
                copied += n;
                continue;
            }
            const QString shown = n > 1 ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(n))
                                  : lead == '\r' || lead == '\n' || lead == '\t'
                                      ? QString(QLatin1Char(' '))
                                      : QString(QLatin1Char(static_cast<char>(lead)));
            add(shown, copied, copied + n, false);
            copied += n;
        }
    };
    for (const auto& [begin, end] : text::PasswordStretches(dataSource, password)) {
        literal(begin);
        add(QString::fromLatin1(text::kPasswordMask), begin, end, true);
        copied = end;
    }
    literal(s.real_.size());
    if (s.shown_ != display) {
        // Characters the display shows otherwise than one by one: the text stands for the data source only
        // whole.
        s.shown_ = display;
        s.pieces_ = {{0, display.size(), 0, s.real_.size(), true}};
    }
    return s;
}

ShownDataSource ShownDataSource::AsIs(std::string_view bytes) {
    ShownDataSource s;
    s.real_ = std::string(bytes);
    s.shown_ = DisplayText(bytes);
    return s;
}

std::string ShownDataSource::Of(const QString& now) const {
    return now == shown_ ? real_ : Utf8(now);
}

std::optional<std::string> ShownDataSource::OfTyped(const QString& now) const {
    std::optional<std::string> taken = Mapped(now);
    // A data source that gives the mask itself as a password (saved so by an earlier version) hides no
    // password the box could stand for either.
    if (masked_ && taken && text::GivesMaskAsPassword(*taken)) {
        return std::nullopt;
    }
    return taken;
}

std::optional<std::string> ShownDataSource::Mapped(const QString& now) const {
    if (now == shown_) {
        return real_;
    }
    if (!masked_) {
        return Utf8(now);
    }
    // The start and the end the user left as shown.
    const qsizetype most = std::min(shown_.size(), now.size());
    qsizetype same = 0;
    while (same < most && shown_[same] == now[same]) {
        ++same;
    }
    qsizetype sameEnd = 0;
    while (sameEnd < most - same && shown_[shown_.size() - 1 - sameEnd] == now[now.size() - 1 - sameEnd]) {
        ++sameEnd;
    }
    // Whole pieces of them stand for what they showed; a change that cuts into a mask leaves it no value.
    size_t front = 0;
    for (; front < pieces_.size() && pieces_[front].shownEnd <= same; ++front) {
    }
    if (front < pieces_.size() && pieces_[front].hidden && pieces_[front].shownBegin < same) {
        return std::nullopt;
    }
    size_t back = pieces_.size();
    for (; back > front && pieces_[back - 1].shownBegin >= shown_.size() - sameEnd; --back) {
    }
    if (back > front && pieces_[back - 1].hidden && pieces_[back - 1].shownEnd > shown_.size() - sameEnd) {
        return std::nullopt;
    }
    const qsizetype keptFront = front > 0 ? pieces_[front - 1].shownEnd : 0;
    const qsizetype keptBack = back < pieces_.size() ? shown_.size() - pieces_[back].shownBegin : 0;
    // A mask in what was typed, or reaching into it, stands for nothing the box hid.
    const QString mask = QString::fromLatin1(text::kPasswordMask);
    for (qsizetype at = now.indexOf(mask); at >= 0; at = now.indexOf(mask, at + 1)) {
        if (at + mask.size() > keptFront && at < now.size() - keptBack) {
            return std::nullopt;
        }
    }
    const auto realOf = [this](size_t from, size_t to) {
        std::string bytes;
        for (size_t i = from; i < to; ++i) {
            bytes.append(real_, pieces_[i].realBegin, pieces_[i].realEnd - pieces_[i].realBegin);
        }
        return bytes;
    };
    return realOf(0, front) + Utf8(now.mid(keptFront, now.size() - keptFront - keptBack)) +
           realOf(back, pieces_.size());
}

ShownDataSource ShownFile1(const MatchSetting& settings) {
    return settings.datatype() == 4 ? ShownDataSource::Masked(settings.DataSource(), settings.Password())
                                    : ShownDataSource::AsIs(settings.DataSource());
}

} // namespace veltro
