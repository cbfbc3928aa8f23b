#include "frontend/core/shown_data_source.h"

#include "frontend/core/display_text.h"
#include "frontend/core/match_setting.h"
#include "platform/text/secret_text.h"

#include <algorithm>
#include <utility>

namespace veltro {

namespace {

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

const QString& Mask() {
    static const QString mask = QString::fromLatin1(text::kPasswordMask);
    return mask;
}

// The most cells the alignment of an edited text may take; a longer text than any data source is read as
// typed whole.
constexpr size_t kMostAlignmentCells = size_t{1} << 22;

} // namespace

QString MaskedPasswordTyped(const QString& box) {
    return QStringLiteral("The data source holds ") + Mask() +
           QStringLiteral(" in place of a password. Please type the password itself into the ") + box +
           QStringLiteral(" box, in place of the stars.");
}

ShownDataSource::ShownDataSource(std::string_view real, std::string_view password, bool dataSource)
    : real_(real), dataSource_(dataSource) {
    // The shown text is the masked text as the display shows it; each of its characters stands for the
    // bytes it shows, each mask for the stretch it hides.
    const std::string masked = text::WithoutPassword(real, password);
    const auto stretches = text::PasswordStretches(real, password);
    const auto maskSize = static_cast<ptrdiff_t>(Mask().size());
    // The masked text is the real one with each stretch replaced by the mask, byte for byte elsewhere:
    // before the next stretch's mask a byte stands `shift` bytes further on in the real text.
    size_t next = 0;
    ptrdiff_t shift = 0;
    const auto maskBegin = [&] { return static_cast<ptrdiff_t>(stretches[next].first) - shift; };
    for (DisplayedChar& c : DisplayedChars(masked)) {
        shown_ += c.shown;
        const auto begin = static_cast<ptrdiff_t>(c.begin);
        const auto end = static_cast<ptrdiff_t>(c.end);
        while (next < stretches.size() && begin >= maskBegin() + maskSize) {
            shift += static_cast<ptrdiff_t>(stretches[next].second - stretches[next].first) - maskSize;
            ++next;
        }
        if (next < stretches.size() && end > maskBegin()) {
            // The mask is ASCII: each of its characters lies within it.
            if (pieces_.empty() || !pieces_.back().mask ||
                pieces_.back().realBegin != stretches[next].first) {
                pieces_.push_back({QString(), stretches[next].first, stretches[next].second, true});
            }
            pieces_.back().shown += c.shown;
            continue;
        }
        pieces_.push_back({std::move(c.shown), static_cast<size_t>(begin + shift),
                           static_cast<size_t>(end + shift), false});
    }
}

ShownDataSource ShownDataSource::Masked(std::string_view dataSource, std::string_view password) {
    return ShownDataSource(dataSource, password, true);
}

ShownDataSource ShownDataSource::Path(std::string_view path) {
    return ShownDataSource(path, {}, false);
}

std::string ShownDataSource::Of(const QString& now) const {
    return now == shown_ ? real_ : Utf8(now);
}

std::optional<std::string> ShownDataSource::OfTyped(const QString& now) const {
    std::optional<std::string> taken = Mapped(now);
    // A data source that gives the mask itself as a password (saved so by an earlier version) hides no
    // password the box could stand for either.
    if (dataSource_ && taken && text::GivesMaskAsPassword(*taken)) {
        return std::nullopt;
    }
    return taken;
}

std::optional<std::string> ShownDataSource::Mapped(const QString& now) const {
    if (now == shown_) {
        return real_;
    }
    const auto matches = [&](size_t piece, qsizetype at) {
        const QString& s = pieces_[piece].shown;
        return at + s.size() <= now.size() && QStringView(now).mid(at, s.size()) == s;
    };
    // The start and the end left as shown, a character at a time where no mask can take part: a star may
    // belong to a mask that a longer alignment leaves whole.
    const auto plain = [&](size_t piece) {
        return !pieces_[piece].mask && pieces_[piece].shown != QLatin1String("*");
    };
    // Where each piece stands in `now` when it is left as shown: [begin, end), or begin -1.
    std::vector<std::pair<qsizetype, qsizetype>> place(pieces_.size(), {-1, -1});
    size_t first = 0;
    qsizetype from = 0;
    while (first < pieces_.size() && plain(first) && matches(first, from)) {
        place[first] = {from, from + pieces_[first].shown.size()};
        from = place[first++].second;
    }
    size_t last = pieces_.size();
    qsizetype to = now.size();
    while (last > first && plain(last - 1) && to - pieces_[last - 1].shown.size() >= from &&
           matches(last - 1, to - pieces_[last - 1].shown.size())) {
        place[last - 1] = {to - pieces_[last - 1].shown.size(), to};
        to = place[--last].first;
    }
    const size_t n = last - first;
    const auto m = static_cast<size_t>(to - from);
    if ((n + 1) * (m + 1) > kMostAlignmentCells) {
        // Far longer than any data source: taken as typed whole.
        return dataSource_ && now.contains(Mask()) ? std::nullopt : std::optional<std::string>(Utf8(now));
    }
    // best[i][j]: the most shown characters that pieces first+i.. and now[from+j..to) can have in common,
    // each piece left whole or not at all.
    std::vector<int> best((n + 1) * (m + 1), 0);
    const auto at = [&](size_t i, size_t j) -> int& { return best[i * (m + 1) + j]; };
    const auto kept = [&](size_t i, size_t j) {
        const auto size = static_cast<size_t>(pieces_[first + i].shown.size());
        return j + size <= m && matches(first + i, from + static_cast<qsizetype>(j))
                   ? static_cast<int>(size) + at(i + 1, j + size)
                   : -1;
    };
    for (size_t i = n; i-- > 0;) {
        for (size_t j = m; j-- > 0;) {
            at(i, j) = std::max({at(i + 1, j), at(i, j + 1), kept(i, j)});
        }
    }
    // What was typed: the characters of `now` that no piece left as shown takes.
    std::vector<bool> typed(static_cast<size_t>(now.size()), false);
    for (size_t i = 0, j = 0; i < n || j < m;) {
        if (i < n && j < m && kept(i, j) == at(i, j)) {
            const qsizetype begin = from + static_cast<qsizetype>(j);
            place[first + i] = {begin, begin + pieces_[first + i].shown.size()};
            j += static_cast<size_t>(pieces_[first + i].shown.size());
            ++i;
        } else if (j < m && (i == n || at(i, j + 1) == at(i, j))) {
            typed[static_cast<size_t>(from) + j] = true;
            ++j;
        } else {
            ++i;
        }
    }

    if (dataSource_) {
        // A mask where none was shown: typed, in part at least, and no mask left whole (stars typed beside
        // one are characters of the password).
        std::vector<bool> keptMask(typed.size(), false);
        for (size_t k = 0; k < pieces_.size(); ++k) {
            if (pieces_[k].mask && place[k].first >= 0) {
                std::fill(keptMask.begin() + place[k].first, keptMask.begin() + place[k].second, true);
            }
        }
        const auto any = [](const std::vector<bool>& marks, qsizetype begin) {
            return std::find(marks.begin() + begin, marks.begin() + begin + Mask().size(), true) !=
                   marks.begin() + begin + Mask().size();
        };
        for (qsizetype a = now.indexOf(Mask()); a >= 0; a = now.indexOf(Mask(), a + 1)) {
            if (any(typed, a) && !any(keptMask, a)) {
                return std::nullopt;
            }
        }
        // Stars alone where a mask was shown, fewer or more than the mask's: a mask cut into.
        for (size_t k = 0; k < pieces_.size(); ++k) {
            if (!pieces_[k].mask) {
                continue;
            }
            qsizetype begin = 0;
            for (size_t b = k; b-- > 0;) {
                if (place[b].first >= 0) {
                    begin = place[b].second;
                    break;
                }
            }
            qsizetype end = now.size();
            for (size_t a = k + 1; a < pieces_.size(); ++a) {
                if (place[a].first >= 0) {
                    end = place[a].first;
                    break;
                }
            }
            const QStringView stars = QStringView(now).mid(begin, end - begin);
            if (!stars.isEmpty() && stars.size() != Mask().size() &&
                std::all_of(stars.begin(), stars.end(), [](QChar c) { return c == QLatin1Char('*'); })) {
                return std::nullopt;
            }
        }
    }

    // Pieces left as shown stand for their bytes, typed characters for themselves, in the order of `now`.
    std::string taken;
    QString run;
    size_t next = 0;
    for (qsizetype c = 0; c < now.size();) {
        while (next < pieces_.size() && place[next].first < c) {
            ++next;
        }
        if (next < pieces_.size() && place[next].first == c) {
            taken += Utf8(run);
            run.clear();
            taken.append(real_, pieces_[next].realBegin, pieces_[next].realEnd - pieces_[next].realBegin);
            c = place[next].second;
            ++next;
        } else {
            run += now[c];
            ++c;
        }
    }
    return taken + Utf8(run);
}

ShownDataSource ShownFile1(std::string_view dataSource, int datatype, std::string_view password) {
    return datatype == 4 ? ShownDataSource::Masked(dataSource, password) : ShownDataSource::Path(dataSource);
}

ShownDataSource ShownFile1(const MatchSetting& settings) {
    return ShownFile1(settings.DataSource(), settings.datatype(), settings.Password());
}

} // namespace veltro
