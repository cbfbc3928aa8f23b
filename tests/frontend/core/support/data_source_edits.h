#pragma once

#include "frontend/core/shown_data_source.h"
#include "platform/text/secret_text.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Random edits of what a box shows of a database's data source, or of a path that holds one, as a registrar
// makes them, for the read-back's randomised check and its benchmark: data sources whose attributes are
// parted by ';' or by blanks (so that password keys stand within other values and their values run into
// each other), with passwords in every kind of place; typed text, deletions, keys typed over, masks cut and
// pasted. Each edit knows which shown character each character of the edited text was left as.
namespace veltro::testing {

struct DataSourceEdit {
    std::string dataSource;
    // The settings' password the box masks besides the password keys' values (none for a path box).
    std::string password;
    // Every password the data source holds: no character of the taken text shows one in the clear.
    std::vector<std::string> secrets;
    // Where the mask that hides each secret begins in `shown`.
    std::vector<qsizetype> maskOf;
    QString shown;
    QString typed;
    // For each character of `typed`, the character of `shown` it was left as; -1 where it was typed.
    std::vector<qsizetype> from;
};

class DataSourceEdits {
public:
    // Edits of a database's data source box, or with `path` of a path box (which masks no settings'
    // password).
    explicit DataSourceEdits(uint32_t seed, bool path = false) : random_(seed), path_(path) {}

    DataSourceEdit Next() {
        DataSourceEdit e;
        const int attributes = Between(1, 4);
        for (int a = 0; a < attributes; ++a) {
            if (a > 0) {
                e.dataSource += Pick({";", " ", ";", " ; "});
            }
            e.dataSource += Attribute(e.secrets);
        }
        switch (Between(0, 5)) {
        case 0:
            e.password.assign(1, '=');
            break;
        case 1:
            e.password = e.secrets.empty() ? std::string() : e.secrets.front();
            break;
        default:
            break;
        }
        if (path_) {
            e.password.clear();
        }
        e.shown = Box(e.dataSource, e.password).Text();
        MasksOfSecrets(e);
        e.typed = e.shown;
        for (qsizetype i = 0; i < e.shown.size(); ++i) {
            e.from.push_back(i);
        }
        const int edits = Between(1, 3);
        for (int k = 0; k < edits; ++k) {
            Edit(e.typed, e.from);
        }
        return e;
    }

    // What the box of this generator stands for when `e` was typed into it.
    std::optional<std::string> Read(const DataSourceEdit& e) const {
        return Box(e.dataSource, e.password).OfTyped(e.typed);
    }

    // Whether `taken` shows one of `e`'s passwords in the clear: an occurrence of it that the masking of
    // `taken` leaves shown.
    static bool ShowsASecret(const DataSourceEdit& e, std::string_view taken) {
        const auto stretches = text::PasswordStretches(taken, e.password);
        for (const std::string& secret : e.secrets) {
            for (size_t at = taken.find(secret); at != std::string_view::npos;
                 at = taken.find(secret, at + 1)) {
                bool hidden = false;
                for (const auto& [begin, end] : stretches) {
                    hidden = hidden || (begin <= at && at + secret.size() <= end);
                }
                if (!hidden) {
                    return true;
                }
            }
        }
        return false;
    }

    // Whether `taken` lacks a password whose mask `e.typed` keeps whole: the mask taken as stars, or
    // dropped.
    static bool LosesASecret(const DataSourceEdit& e, std::string_view taken) {
        const auto size = static_cast<size_t>(Mask().size());
        const auto keptWhole = [&](qsizetype mask) {
            for (size_t i = 0; i + size <= e.from.size(); ++i) {
                bool whole = true;
                for (size_t j = 0; j < size && whole; ++j) {
                    whole = e.from[i + j] == mask + static_cast<qsizetype>(j);
                }
                if (whole) {
                    return true;
                }
            }
            return false;
        };
        for (size_t s = 0; s < e.secrets.size(); ++s) {
            if (e.maskOf[s] >= 0 && keptWhole(e.maskOf[s]) &&
                taken.find(e.secrets[s]) == std::string_view::npos) {
                return true;
            }
        }
        return false;
    }

    // Whether `taken`, masked again, hides a character that the box showed in the clear and `e.typed` keeps,
    // but for one within a password value that `e.typed` holds without a mask (a value typed is the
    // registrar's own, whatever characters it shares with the text it replaced): the characters kept, in
    // order, are not all among those it leaves in the clear.
    static bool HidesClearText(const DataSourceEdit& e, std::string_view taken) {
        std::vector<bool> masked(static_cast<size_t>(e.shown.size()), false);
        for (qsizetype at = e.shown.indexOf(Mask()); at >= 0;
             at = e.shown.indexOf(Mask(), at + Mask().size())) {
            std::fill(masked.begin() + at, masked.begin() + at + Mask().size(), true);
        }
        std::string structure(static_cast<size_t>(e.typed.size()), '\x80');
        for (qsizetype i = 0; i < e.typed.size(); ++i) {
            if (e.typed[i].unicode() < 0x80) {
                structure[static_cast<size_t>(i)] = static_cast<char>(e.typed[i].unicode());
            }
        }
        std::vector<bool> own(structure.size(), false);
        for (const text::PasswordKey& key : text::PasswordKeys(structure)) {
            const std::string_view value =
                std::string_view(structure).substr(key.valueBegin, key.valueEnd - key.valueBegin);
            if (value.find(text::kPasswordMask) == std::string_view::npos) {
                std::fill(own.begin() + static_cast<ptrdiff_t>(key.valueBegin),
                          own.begin() + static_cast<ptrdiff_t>(key.valueEnd), true);
            }
        }
        const auto stretches = text::PasswordStretches(taken, e.password);
        size_t next = 0;
        size_t s = 0;
        for (size_t i = 0; i < e.from.size(); ++i) {
            if (e.from[i] < 0 || masked[static_cast<size_t>(e.from[i])] || own[i]) {
                continue;
            }
            const char kept = static_cast<char>(e.typed[static_cast<qsizetype>(i)].unicode());
            for (;; ++next) {
                while (s < stretches.size() && stretches[s].second <= next) {
                    ++s;
                }
                if (next == taken.size()) {
                    return true;
                }
                if ((s == stretches.size() || next < stretches[s].first) && taken[next] == kept) {
                    break;
                }
            }
            ++next;
        }
        return false;
    }

private:
    static const QString& Mask() {
        static const QString mask = QString::fromLatin1(text::kPasswordMask);
        return mask;
    }
    ShownDataSource Box(std::string_view dataSource, std::string_view password) const {
        return path_ ? ShownDataSource::Path(dataSource) : ShownDataSource::Masked(dataSource, password);
    }
    // Each secret's mask: the stretch of the masking that holds it is the mask of the same rank in `shown`
    // (the generator writes no stars of its own into a data source).
    static void MasksOfSecrets(DataSourceEdit& e) {
        const auto stretches = text::PasswordStretches(e.dataSource, e.password);
        std::vector<qsizetype> masks;
        for (qsizetype at = e.shown.indexOf(Mask()); at >= 0;
             at = e.shown.indexOf(Mask(), at + Mask().size())) {
            masks.push_back(at);
        }
        for (const std::string& secret : e.secrets) {
            const size_t at = e.dataSource.find(secret);
            qsizetype mask = -1;
            for (size_t k = 0; k < stretches.size() && k < masks.size(); ++k) {
                if (stretches[k].first <= at && at + secret.size() <= stretches[k].second) {
                    mask = masks[k];
                }
            }
            e.maskOf.push_back(mask);
        }
    }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    const char* Pick(std::initializer_list<const char*> choices) {
        return choices.begin()[Between(0, static_cast<int>(choices.size()) - 1)];
    }
    // `before`, a password no typed text can make (digits after a letter that no edit types), and `after`.
    std::string Secret(const char* before, std::vector<std::string>& secrets, const char* after = "") {
        std::string secret(1, 'Q');
        secret += std::to_string(Between(100, 999));
        secrets.push_back(secret);
        std::string s = before;
        s += secret;
        s += after;
        return s;
    }
    std::string Attribute(std::vector<std::string>& secrets) {
        switch (Between(0, 11)) {
        case 0:
            return "DSN=vt";
        case 1:
            return "UID=u";
        case 2:
            return Secret("PWD=", secrets);
        case 3:
            return Secret("PASSWORD=", secrets);
        case 4:
            return Secret("PWD={", secrets, ";b}");
        case 5:
            return Secret("PWD={a;", secrets, "}");
        case 6:
            return Secret("DSN={x;PWD=", secrets, "}");
        case 7:
            return Secret("Description=PWD=", secrets);
        case 8:
            return Secret("MYPWD=", secrets);
        case 9:
            return Secret(" pwd = ", secrets, " ");
        case 10:
            return Secret("X={PWD=a}", secrets);
        default:
            return "DATABASE=reg";
        }
    }
    void Edit(QString& t, std::vector<qsizetype>& from) {
        const auto at = [&] { return static_cast<qsizetype>(Between(0, static_cast<int>(t.size()))); };
        const auto insert = [&](qsizetype i, const QString& s, const std::vector<qsizetype>& origins) {
            t.insert(i, s);
            from.insert(from.begin() + i, origins.begin(), origins.end());
        };
        const auto remove = [&](qsizetype i, qsizetype n) {
            n = std::min(n, t.size() - i);
            t.remove(i, n);
            from.erase(from.begin() + i, from.begin() + i + n);
        };
        switch (Between(0, 5)) {
        case 0:
        case 1: {
            const qsizetype i = at();
            const QString s = QString::fromLatin1(
                Pick({";", " ", "=", "{", "}", "*", "x", "UID=", "PWD=", "PASSWORD=", "********"}));
            insert(i, s, std::vector<qsizetype>(static_cast<size_t>(s.size()), -1));
            break;
        }
        case 2: {
            const qsizetype i = at();
            remove(i, Between(1, 3));
            break;
        }
        case 3: {
            const qsizetype start = at() / 2;
            const qsizetype key = t.indexOf(QLatin1String(Pick({"PWD", "PASSWORD", "pwd"})), start);
            if (key >= 0) {
                t.replace(key, 3, QString::fromLatin1(Pick({"UID", "APP", "PWD"})));
                std::fill(from.begin() + key, from.begin() + key + 3, -1);
            }
            break;
        }
        case 4: {
            const qsizetype i = t.indexOf(Mask(), at() / 2);
            if (i >= 0) {
                // Cut, and pasted anywhere in what is left.
                const std::vector<qsizetype> origins(from.begin() + i, from.begin() + i + Mask().size());
                remove(i, Mask().size());
                insert(at(), Mask(), origins);
            }
            break;
        }
        default: {
            const QLatin1Char which(Between(0, 1) ? ';' : ' ');
            const qsizetype separator = t.indexOf(which, at() / 2);
            if (separator >= 0) {
                t[separator] = QLatin1Char(t[separator] == QLatin1Char(';') ? ' ' : ';');
                from[static_cast<size_t>(separator)] = -1;
            }
            break;
        }
        }
    }

    std::mt19937 random_;
    bool path_ = false;
};

// Edits every registrar makes of a data source of plain keys parted by ';' (in a path box, after a file's
// name), each with the text the box must take for it: a key moved across a mask, or the mask moved with its
// key; a new password typed over the mask and every key after it, made of letters of the text it replaces.
struct OrdinaryEdit {
    std::string dataSource;
    QString typed;
    std::string expected;
};

class OrdinaryEdits {
public:
    explicit OrdinaryEdits(uint32_t seed, bool path = false) : random_(seed), path_(path) {}

    OrdinaryEdit Next() {
        // Each attribute as the data source holds it and as the box shows it.
        std::vector<std::pair<std::string, std::string>> attributes;
        const std::vector<const char*> plain = {"DSN=vt",
                                                "UID=admin",
                                                "DATABASE=cancer_registry",
                                                "Port=5432",
                                                "SERVER=db1",
                                                "Trusted_Connection=no",
                                                "APP=Veltro",
                                                "Driver={SQLite3 ODBC Driver}"};
        const int others = Between(1, 4);
        for (int a = 0; a < others; ++a) {
            const std::string attribute =
                plain[static_cast<size_t>(Between(0, static_cast<int>(plain.size()) - 1))];
            attributes.emplace_back(attribute, attribute);
        }
        const int passwords = Between(1, 2);
        for (int k = 0; k < passwords; ++k) {
            const std::string key = k == 0 ? Pick({"PWD", "pwd", "Pwd"}) : "PASSWORD";
            std::string secret = Letters(6);
            if (Between(0, 4) == 0) {
                // Braced, with a ';' inside.
                secret[0] = '{';
                secret[3] = ';';
                secret.back() = '}';
            }
            const auto at = static_cast<size_t>(Between(0, static_cast<int>(attributes.size())));
            attributes.insert(attributes.begin() + static_cast<ptrdiff_t>(at),
                              {key + "=" + secret, key + "=" + text::kPasswordMask});
        }
        if (path_) {
            attributes.insert(attributes.begin(), {"/data/link_file1.csv", "/data/link_file1.csv"});
        }
        OrdinaryEdit e;
        e.dataSource = Joined(attributes, true);
        const size_t first = path_ ? 1 : 0;
        std::vector<size_t> masked;
        for (size_t a = first; a < attributes.size(); ++a) {
            if (attributes[a].first != attributes[a].second) {
                masked.push_back(a);
            }
        }
        if (Between(0, 1) == 0) {
            // An attribute cut and pasted elsewhere.
            const auto from = static_cast<size_t>(
                Between(static_cast<int>(first), static_cast<int>(attributes.size()) - 1));
            const auto moved = attributes[from];
            attributes.erase(attributes.begin() + static_cast<ptrdiff_t>(from));
            const auto to =
                static_cast<size_t>(Between(static_cast<int>(first), static_cast<int>(attributes.size())));
            attributes.insert(attributes.begin() + static_cast<ptrdiff_t>(to), moved);
            e.expected = Joined(attributes, true);
            e.typed = QString::fromStdString(Joined(attributes, false));
            return e;
        }
        // A new password typed over a mask and every attribute after it.
        const size_t over = masked[static_cast<size_t>(Between(0, static_cast<int>(masked.size()) - 1))];
        std::string replaced = attributes[over].second.substr(attributes[over].second.find('=') + 1);
        for (size_t a = over + 1; a < attributes.size(); ++a) {
            replaced += ";" + attributes[a].second;
        }
        std::string password;
        for (const char c : replaced) {
            if (c != '*' && c != ';' && c != '=' && c != '{' && c != '}' && c != ' ' && Between(0, 2) == 0) {
                password += c;
            }
        }
        password += std::to_string(Between(0, 9));
        const std::string key = attributes[over].first.substr(0, attributes[over].first.find('='));
        attributes.resize(over);
        attributes.emplace_back(key + "=" + password, key + "=" + password);
        e.expected = Joined(attributes, true);
        e.typed = QString::fromStdString(Joined(attributes, false));
        return e;
    }

    // What the box of this generator stands for when `e` was typed into it.
    std::optional<std::string> Read(const OrdinaryEdit& e) const {
        return (path_ ? ShownDataSource::Path(e.dataSource) : ShownDataSource::Masked(e.dataSource, {}))
            .OfTyped(e.typed);
    }

private:
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    std::string Pick(std::initializer_list<const char*> choices) {
        return choices.begin()[Between(0, static_cast<int>(choices.size()) - 1)];
    }
    std::string Letters(int size) {
        static const char kLetters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!#$%";
        std::string s;
        for (int i = 0; i < size; ++i) {
            s += kLetters[Between(0, static_cast<int>(sizeof kLetters) - 2)];
        }
        return s;
    }
    static std::string Joined(const std::vector<std::pair<std::string, std::string>>& attributes, bool held) {
        std::string s;
        for (const auto& [real, shown] : attributes) {
            s += (s.empty() ? "" : ";") + (held ? real : shown);
        }
        return s;
    }

    std::mt19937 random_;
    bool path_ = false;
};

} // namespace veltro::testing
