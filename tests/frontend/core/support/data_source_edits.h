#pragma once

#include "frontend/core/shown_data_source.h"
#include "platform/text/secret_text.h"

#include <QString>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Random edits of what a box shows of a database's data source, as a registrar makes them, for the
// read-back's randomised check and its benchmark: data sources whose attributes are parted by ';' or by
// blanks (so that password keys stand within other values and their values run into each other), with
// passwords in every kind of place; typed text, deletions, keys typed over, masks cut and pasted.
namespace veltro::testing {

struct DataSourceEdit {
    std::string dataSource;
    // The settings' password the box masks besides the password keys' values.
    std::string password;
    // Every password the data source holds: no character of the taken text shows one in the clear.
    std::vector<std::string> secrets;
    QString typed;
};

class DataSourceEdits {
public:
    explicit DataSourceEdits(uint32_t seed) : random_(seed) {}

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
        e.typed = ShownDataSource::Masked(e.dataSource, e.password).Text();
        const int edits = Between(1, 3);
        for (int k = 0; k < edits; ++k) {
            Edit(e.typed);
        }
        return e;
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

private:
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
    void Edit(QString& t) {
        const auto at = [&] { return static_cast<qsizetype>(Between(0, static_cast<int>(t.size()))); };
        const QString mask = QString::fromLatin1(text::kPasswordMask);
        switch (Between(0, 5)) {
        case 0:
        case 1:
            t.insert(at(), QString::fromLatin1(Pick({";", " ", "=", "{", "}", "*", "x",
                                                     "UID=", "PWD=", "PASSWORD=", "********"})));
            break;
        case 2: {
            const qsizetype from = at();
            t.remove(from, Between(1, 3));
            break;
        }
        case 3: {
            const qsizetype key = t.indexOf(QLatin1String(Pick({"PWD", "PASSWORD", "pwd"})), at() / 2);
            if (key >= 0) {
                t.replace(key, 3, QString::fromLatin1(Pick({"UID", "APP", "PWD"})));
            }
            break;
        }
        case 4: {
            const qsizetype from = t.indexOf(mask, at() / 2);
            if (from >= 0) {
                t.remove(from, mask.size());
                t.insert(at(), mask);
            }
            break;
        }
        default: {
            const qsizetype separator = t.indexOf(QLatin1Char(Between(0, 1) ? ';' : ' '), at() / 2);
            if (separator >= 0) {
                t[separator] = QLatin1Char(t[separator] == QLatin1Char(';') ? ' ' : ';');
            }
            break;
        }
        }
    }

    std::mt19937 random_;
};

} // namespace veltro::testing
