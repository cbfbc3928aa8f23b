#include "platform/text/secret_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using veltro::text::WithoutPassword;

// A driver's message may quote the connection string, a part of it or the password: none of their bytes
// is shown, whichever finding overlaps which, and the text stays on one line.
TEST(WithoutPassword, MasksEveryByteOfThePasswordAndOfConnectionStringValues) {
    const struct {
        const char* text;
        const char* password;
        const char* connection;
        const char* shown;
    } cases[] = {
        {"the password s3cret-pw was refused", "s3cret-pw", "", "the password ******** was refused"},
        {"DSN=x;UID=u;PWD=abc;Port=1", "", "", "DSN=x;UID=u;PWD=********;Port=1"},
        {"dsn=x;password=abc", "other", "", "dsn=x;password=********"},
        {"PassWord={a;b}c;PWD=s3cret-pw", "s3cret-pw", "", "PassWord=********c;PWD=********"},
        {"line one\r\nline\ttwo", "", "", "line one  line two"},
        {"nothing to hide", "", "", "nothing to hide"},
        // "}}" inside braces is a "}" of the value: the value runs to the lone "}", or to the end.
        {"PWD={a}}b=c}", "", "", "PWD=********"},
        {"DSN=x;PWD={a}};b}}};UID=u", "", "", "DSN=x;PWD=********;UID=u"},
        {"PWD={never closed;UID=u", "", "", "PWD=********"},
        // A password holding a tab or a line break is found as given, before those become blanks.
        {"login as u with se\tcret refused", "se\tcret", "", "login as u with ******** refused"},
        {"echo: pass\r\nword;", "pass\r\nword", "", "echo: ********;"},
        // A key's value that runs into the braces of the next key's: both values masked whole.
        {"keyword pwd=a PWD={se;cret}", "", "", "keyword pwd=********"},
        // The password inside a braced value, and a password that looks like a key and its brace.
        {"PWD={}}x}}}", "}x}", "", "PWD=********"},
        {"PWD={PWD={P}", "PWD={P", "", "********"},
        // Blanks around "=" and before the brace.
        {"PWD = secret", "", "", "PWD = ********"},
        {"DSN=x; pwd\t= {se;cret} ;UID=u", "", "", "DSN=x; pwd = ******** ;UID=u"},
        {"PWD= {se;cret}", "", "", "PWD= ********"},
        // Overlapping and touching occurrences become one mask.
        {"xaaay", "aa", "", "x********y"},
        {"s3cs3c!", "s3c", "", "********!"},
        // The connection string's passwords, as written and as the driver takes them, quoted bare.
        {"login for zz9 refused", "", "vt;PWD=zz9", "login for ******** refused"},
        {"bad password 'z;z}9' or {z;z}}9}", "", "vt; Password = {z;z}}9}",
         "bad password '********' or ********"},
        {"vt;PWD=zz9", "", "", "vt;PWD=********"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithoutPassword(c.text, c.password, c.connection), c.shown) << c.text;
    }
}

// The keys whose values are masked, and where each stands: a key of its own, the end of a longer key, or
// within a value. Their values end where ConnectionValueEnd reads them to end, also where values run into
// each other.
TEST(PasswordKeys, FindsEveryKeyWithItsPlaceAndValue) {
    using Place = veltro::text::PasswordKey::Place;
    struct Key {
        std::string name;
        Place place;
        std::string value;
        bool operator==(const Key&) const = default;
    };
    const struct {
        const char* text;
        std::vector<Key> keys;
    } cases[] = {
        {"DSN=vt;PWD=a", {{"pwd", Place::Key, "a"}}},
        {"x; pwd\t= {a;b} ;Password=c", {{"pwd", Place::Key, "{a;b}"}, {"password", Place::Key, "c"}}},
        {"DSN=vt;MYPWD=a", {{"pwd", Place::InKey, "a"}}},
        {"vt PWD=a;PWD x=b", {{"pwd", Place::InKey, "a"}}},
        {"DSN=vt PWD=a", {{"pwd", Place::InValue, "a"}}},
        {"DSN={x;PWD=a}", {{"pwd", Place::InValue, "a}"}}},
        {"Description=PWD=a;PASSWORD=b", {{"pwd", Place::InValue, "a"}, {"password", Place::Key, "b"}}},
        {"PWD=PWD=x", {{"pwd", Place::Key, "PWD=x"}, {"pwd", Place::InValue, "x"}}},
        {"PWD={a}xPWD=b;c", {{"pwd", Place::Key, "{a}"}, {"pwd", Place::InValue, "b"}}},
        {"pwd={pwd={}}x};pwd=pwd=",
         {{"pwd", Place::Key, "{pwd={}}x}"},
          {"pwd", Place::InValue, "{}}x}"},
          {"pwd", Place::Key, "pwd="},
          {"pwd", Place::InValue, ""}}},
        {"pwd={pwd={pwd={",
         {{"pwd", Place::Key, "{pwd={pwd={"},
          {"pwd", Place::InValue, "{pwd={"},
          {"pwd", Place::InValue, "{"}}},
        {"no key; pwd; =x", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string_view text = c.text;
        std::vector<Key> found;
        for (const veltro::text::PasswordKey& k : veltro::text::PasswordKeys(text)) {
            EXPECT_EQ(k.valueEnd, veltro::text::ConnectionValueEnd(text, k.valueBegin));
            found.push_back({std::string(k.name), k.place,
                             std::string(text.substr(k.valueBegin, k.valueEnd - k.valueBegin))});
        }
        EXPECT_EQ(found, c.keys);
    }
}

// The braced values that a brace closes, of attributes and of password keys alike, as their two braces: "}}"
// stands for a brace within, so a value that ends in a run of braces is closed by its last only where the
// run is odd.
TEST(ClosedBracedValues, GivesTheBracesOfEveryValueABraceCloses) {
    using Braces = std::vector<std::pair<size_t, size_t>>;
    const struct {
        const char* text;
        Braces braces;
    } cases[] = {
        {"DSN={x;PWD=secret}", {{4, 17}}},
        {"X={PWD=a}b;UID=u;PWD={zz9}", {{2, 8}, {21, 25}}},
        {"a={}", {{2, 3}}},
        {"a={}}", {}},
        {"a={}}}", {{2, 5}}},
        {"DSN={x;PWD={y}}", {}},
        {"pwd = {a;b} ;c={d", {{6, 10}}},
        {"DSN=vt;PWD=a{b}", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(veltro::text::ClosedBracedValues(c.text), c.braces);
    }
}

} // namespace
