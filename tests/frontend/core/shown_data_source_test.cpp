#include "frontend/core/shown_data_source.h"

#include "frontend/core/match_setting.h"
#include "platform/text/secret_text.h"
#include "tests/frontend/core/support/data_source_edits.h"

#include <gtest/gtest.h>

#include <QList>

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using veltro::ShownDataSource;

// A box the user types into, showing a data source with its passwords masked: every mask left where it was
// shown stands for what it hid, every other character for its bytes in the text's encoding, and a mask that
// stands for no value it hid is refused.
TEST(ShownDataSource, ATypedChangeKeepsWhatTheMasksLeftAsShownHide) {
    const std::optional<std::string> refused;
    const struct {
        const char* dataSource;
        const char* password;
        const char* shown;
        const char* typed;
        std::optional<std::string> taken;
    } cases[] = {
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=********", "vt;PWD=zz9"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "xvt;PWD=********", "xvt;PWD=zz9"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=********;UID=u", "vt;PWD=zz9;UID=u"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=new", "vt;PWD=new"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=", "vt;PWD="},
        {"vt;PWD=zz9", "", "vt;PWD=********", "", ""},
        {"vt;PWD=zz9", "", "vt;PWD=********", "OtherDSN", "OtherDSN"},
        // Stars typed in place of the mask are characters of the password; beside it they would change the
        // password it hides.
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=abc*", "vt;PWD=abc*"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=*abc", "vt;PWD=*abc"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=*ab*", "vt;PWD=*ab*"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=a*b", "vt;PWD=a*b"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;pwd=abc*", "vt;pwd=abc*"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=x*;UID=u", "vt;PWD=x*;UID=u"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=**x**", "vt;PWD=**x**"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=x********", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=*********x", refused},
        // Edits on both sides of a mask, and around two.
        {"vt;PWD=zz9", "", "vt;PWD=********", "Vt;PWD=********;", "Vt;PWD=zz9;"},
        {"DSN=vt;UID=u;PWD=zz9;DATABASE=reg", "", "DSN=vt;UID=u;PWD=********;DATABASE=reg",
         "DSN=vt2;UID=u;PWD=********;DATABASE=reg2", "DSN=vt2;UID=u;PWD=zz9;DATABASE=reg2"},
        {"a;PWD=p1;x;PASSWORD={p;2}", "", "a;PWD=********;x;PASSWORD=********",
         "b;PWD=********;y;PASSWORD=********;z", "b;PWD=p1;y;PASSWORD={p;2};z"},
        // The key of a mask moved, or keys moved across it; in other letter case, with blanks around its "=".
        {"vt;PWD=zz9", "", "vt;PWD=********", "PWD=********;vt", "PWD=zz9;vt"},
        {"DSN=vt;PWD=zz9;UID=admin", "", "DSN=vt;PWD=********;UID=admin", "DSN=vt;UID=admin;PWD=********",
         "DSN=vt;UID=admin;PWD=zz9"},
        {"DSN=vt;UID=admin;PWD=zz9", "", "DSN=vt;UID=admin;PWD=********", "DSN=vt;PWD=********;UID=admin",
         "DSN=vt;PWD=zz9;UID=admin"},
        {"DSN=vt;PWD=zz9;UID=u", "", "DSN=vt;PWD=********;UID=u", "PWD=********;DSN=vt;UID=u",
         "PWD=zz9;DSN=vt;UID=u"},
        {"DSN=vt;PWD=zz9;DATABASE=reg", "", "DSN=vt;PWD=********;DATABASE=reg",
         "DSN=vt;DATABASE=reg;PWD=********", "DSN=vt;DATABASE=reg;PWD=zz9"},
        {"a;PWD=p1;x;PASSWORD={p;2}", "", "a;PWD=********;x;PASSWORD=********",
         "PASSWORD=********;a;x;PWD=********", "PASSWORD={p;2};a;x;PWD=p1"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;pwd=********", "vt;pwd=zz9"},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt; PWD = ********", "vt; PWD = zz9"},
        // Blanks typed beside a mask, also before the ';' after it and at the end, stay as typed.
        {"DSN=vt;UID=u;PWD=zz9;DATABASE=reg", "", "DSN=vt;UID=u;PWD=********;DATABASE=reg",
         "DSN=vt;UID=u;PWD=******** ;DATABASE=reg", "DSN=vt;UID=u;PWD=zz9 ;DATABASE=reg"},
        {"DSN=vt;PWD=zz9", "", "DSN=vt;PWD=********", "DSN=vt;PWD=******** ", "DSN=vt;PWD=zz9 "},
        {"DSN=vt;PWD=zz9;UID=admin", "", "DSN=vt;PWD=********;UID=admin", "DSN=vt ; PWD=******** ; UID=admin",
         "DSN=vt ; PWD=zz9 ; UID=admin"},
        {"DSN=vt;PWD={a;b}", "", "DSN=vt;PWD=********", "DSN=vt;PWD=********  ", "DSN=vt;PWD={a;b}  "},
        // A new password typed over the mask and the keys after it is the registrar's own, whatever letters
        // it shares with the text it replaced.
        {"DSN=vt;PWD=zz9;UID=admin", "", "DSN=vt;PWD=********;UID=admin", "DSN=vt;PWD=letmein",
         "DSN=vt;PWD=letmein"},
        {"DSN=vt;PWD=zz9;Port=5432", "", "DSN=vt;PWD=********;Port=5432", "DSN=vt;PWD=hunter2",
         "DSN=vt;PWD=hunter2"},
        {"DSN=vt;PWD=zz9;Trusted_Connection=no", "", "DSN=vt;PWD=********;Trusted_Connection=no",
         "DSN=vt;PWD=Passw0rd", "DSN=vt;PWD=Passw0rd"},
        {"DSN=vt;PWD=zz9;Trusted_Connection=no", "", "DSN=vt;PWD=********;Trusted_Connection=no",
         "DSN=vt;PWD=dragon", "DSN=vt;PWD=dragon"},
        {"DSN=vt;PWD=zz9;DATABASE=cancer_registry", "", "DSN=vt;PWD=********;DATABASE=cancer_registry",
         "DSN=vt;PWD=qwerty", "DSN=vt;PWD=qwerty"},
        {"DSN=vt;PWD=zz9;UID=u", "", "DSN=vt;PWD=********;UID=u", "DSN=vt;PWD=u", "DSN=vt;PWD=u"},
        // The mask stands alone as its key's value: braced, or beside text typed or left, it is refused.
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD={********}", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=a=********", refused},
        {"DSN=vt;PWD=zz9", "", "DSN=vt;PWD=********", "DSN=vt;P;PWD=abcD=********", refused},
        {"DATABASE=reg PWD=Q857", "", "DATABASE=reg PWD=********", "DATABASE=regPWD= =********", refused},
        // A key that showed two masks and keeps one: which password went cannot be told.
        {"PWD=a;PWD=b", "", "PWD=********;PWD=********", "PWD=********", refused},
        {"PWD=a;PWD=b", "", "PWD=********;PWD=********", "PWD=********;PWD=c", refused},
        {"PWD=a;PWD=b", "", "PWD=********;PWD=********", "PWD=c;PWD=d", "PWD=c;PWD=d"},
        // A mask moved away from where it was shown: into another key's value, or a value of its own.
        {"DSN=vt;UID=u;PWD=zz9;DATABASE=reg", "", "DSN=vt;UID=u;PWD=********;DATABASE=reg",
         "DSN=vt;UID=u********;PWD=;DATABASE=reg", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;APP=********", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PASSWORD=********", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;XPWD=********", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=a;********", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD={a}********", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=;UID=********", refused},
        // ... or where the value it hid would no longer be the key's value whole, also where another value
        // put back, braced, ends it first.
        {"a;PASSWORD={p;2}", "", "a;PASSWORD=********", "a;PASSWORD=x********", refused},
        {"PWD={p;2};PWD=q", "", "PWD=********;PWD=********", "PWD=********x********", refused},
        // A key found within another key or value, as the masking finds it: the mask stands under a key of
        // the same name in the same kind of place only, never under another key.
        {"DSN=vt PWD=secret", "", "DSN=vt PWD=********", "DSN=vt UID=********", refused},
        {"DSN=vt;MYPWD=secret", "", "DSN=vt;MYPWD=********", "DSN=vt;MYUID=********", refused},
        {"DSN={x;PWD=secret}", "", "DSN={x;PWD=********", "DSN={x;UID=********", refused},
        {"Description=PWD=secret", "", "Description=PWD=********", "Description=UID=********", refused},
        {"DSN=vt PWD=secret", "", "DSN=vt PWD=********", "DSN=vt;PWD=********", refused},
        {"DSN=vt;MYPWD=secret", "", "DSN=vt;MYPWD=********", "DSN=vt;PWD=********", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;x PWD=********", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "DSN=vt PWD=********", refused},
        {"DSN=vt PWD=secret", "", "DSN=vt PWD=********", "DSN=vt2 PWD=********", "DSN=vt2 PWD=secret"},
        {"DSN={x;PWD=secret}", "", "DSN={x;PWD=********", "DSN={y;PWD=********", "DSN={y;PWD=secret}"},
        {"DSN=vt;MYPWD=secret", "", "DSN=vt;MYPWD=********", "DSN=vt2;XPWD=********", "DSN=vt2;XPWD=secret"},
        // ... or, for the settings' password within a value, out of the value of the key it was shown in
        // (under another key, into another key's value), beside stars shown in the clear, where a value of
        // that key that showed one went and which one cannot be told.
        {"DSN=vt;UID=a*zz9;PWD=zz9", "zz9", "DSN=vt;UID=a*********;PWD=********",
         "DSN=vt;UID=a*********b;PWD=********", refused},
        {"DSN=vt;UID=a*zz9;PWD=zz9", "zz9", "DSN=vt;UID=a*********;PWD=********",
         "DSN=vt;UID=a*b*********;PWD=********", refused},
        {"DSN=vt;UID=u;DESCRIPTION=zz9", "zz9", "DSN=vt;UID=u;DESCRIPTION=********",
         "DSN=vt;UID=********;DESCRIPTION=u", refused},
        {"DSN=vt;UID=u;DESCRIPTION=zz9", "zz9", "DSN=vt;UID=u;DESCRIPTION=********",
         "DSN=vt;UID=u********;DESCRIPTION=", refused},
        {"DSN=vt;UID=u;DESCRIPTION=zz9", "zz9", "DSN=vt;UID=u;DESCRIPTION=********",
         "DSN=vt;UID=u;Server=********", refused},
        {"Server=db;Database=reg;Uid=reg", "reg", "Server=db;Database=********;Uid=********",
         "Server=db;Database=********;Database=********", refused},
        {"Server=db;Database=reg;Database=regreg", "reg", "Server=db;Database=********;Database=********",
         "Server=db;Database=********", refused},
        {"Server=db;Database=reg;Database=regreg", "reg", "Server=db;Database=********;Database=********",
         "Server=db;Database=x;Database=********", "Server=db;Database=x;Database=regreg"},
        // A mask cut into: stars alone where it was shown, fewer or more than its own; characters typed
        // inside it, or beside what is left of it.
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=****x****", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=***xy****;UID=u", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=*****x", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=*******", refused},
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=*********", refused},
        {"DSN=vt;UID=u;PWD=zz9;DATABASE=reg", "", "DSN=vt;UID=u;PWD=********;DATABASE=reg",
         "DSN=vt2;UID=u;PWD=*;DATABASE=reg", refused},
        // The mask where none was shown.
        {"vt;PWD=zz9", "", "vt;PWD=********", "vt;PWD=********;PASSWORD=********", refused},
        {"VeltroTest", "", "VeltroTest", "VeltroTest;PWD=********", refused},
        {"", "", "", "vt;PWD=********", refused},
        // A data source saved with the mask as its password: refused until the password is typed over it.
        {"vt;PWD=********", "", "vt;PWD=********", "vt;PWD=********", refused},
        {"vt;PWD={********}", "", "vt;PWD=********", "xvt;PWD=********", refused},
        {"vt;PWD=********", "", "vt;PWD=********", "vt;PWD=zz9", "vt;PWD=zz9"},
        // The settings' password within a value, in a value of the key it was shown in, wherever it stands
        // there and the attribute stands; also where two attributes show it.
        {"srv-zz9", "zz9", "srv-********", "srv-********;UID=u", "srv-zz9;UID=u"},
        {"srv-zz9", "zz9", "srv-********", "srv2-********", "srv2-zz9"},
        {"srv-zz9", "zz9", "srv-********", "srv-x********", "srv-xzz9"},
        {"Server=srv-zz9;UID=u", "zz9", "Server=srv-********;UID=u", "Server=srv2-********;UID=u",
         "Server=srv2-zz9;UID=u"},
        {"DSN=vt;DATABASE=cancer_registry;UID=u;PWD=reg", "reg",
         "DSN=vt;DATABASE=cancer_********istry;UID=u;PWD=********",
         "DSN=vt;DATABASE=cancer_********istry2;UID=u;PWD=********",
         "DSN=vt;DATABASE=cancer_registry2;UID=u;PWD=reg"},
        {"Server=db;Database=reg_main", "reg", "Server=db;Database=********_main",
         "Server=db;database=********_main2", "Server=db;database=reg_main2"},
        {"cancer_registry", "reg", "cancer_********istry", "cancer_********istry2", "cancer_registry2"},
        {"cancer_registry", "reg", "cancer_********istry", "UID=u;cancer_********istry",
         "UID=u;cancer_registry"},
        {"DSN=vt;DATABASE=cancer_registry", "reg", "DSN=vt;DATABASE=cancer_********istry",
         "DSN=vt;DATABASE=cancer_registry2", "DSN=vt;DATABASE=cancer_registry2"},
        {"zz9-srv", "zz9", "********-srv", "UID=u;********-srv", "UID=u;zz9-srv"},
        {"DSN=vt;UID=u;DESCRIPTION=zz9", "zz9", "DSN=vt;UID=u;DESCRIPTION=********",
         "DESCRIPTION=********;DSN=vt;UID=u", "DESCRIPTION=zz9;DSN=vt;UID=u"},
        {"Server=db;Database=reg;Uid=reg", "reg", "Server=db;Database=********;Uid=********",
         "Server=db2;Database=********;Uid=********", "Server=db2;Database=reg;Uid=reg"},
        {"Server=db;Database=reg;Uid=reg", "reg", "Server=db;Database=********;Uid=********",
         "Uid=********;Server=db;Database=********", "Uid=reg;Server=db;Database=reg"},
        // The text a mask stands for, masked again, shows it again: one stretch that masking hides, with no
        // other mask and nothing beside it but text typed within its value, the braces it hid closing what
        // they closed. Two values that run into each other, or the settings' password beside a key's value,
        // make one mask that stands under no other key; a brace retyped beside the mask that hid it, or text
        // that a hidden brace would swallow, is refused.
        {"DSN=vt;PWD=secret PWD={a;b}", "", "DSN=vt;PWD=********", "DSN=vt;UID=********", refused},
        {"DSN=vt;PWD=secret PWD={a;b}", "", "DSN=vt;PWD=********", "DSN=vt2;PWD=********",
         "DSN=vt2;PWD=secret PWD={a;b}"},
        {"DSN=vt;PWD=secret", "=", "DSN********vt;PWD********", "DSN********vt;UID********", refused},
        {"DSN=vt;PWD=secret", "=", "DSN********vt;PWD********", "DSN********vt2;PWD********",
         "DSN=vt2;PWD=secret"},
        {"DSN=vt;PWD=secret", "=", "DSN********vt;PWD********", "DSN2;PWD********;DSN********vt", refused},
        {"DSN={x;PWD=secret}", "", "DSN={x;PWD=********", "DSN={x;PWD=********}", refused},
        {"DSN={x;PWD=secret}", "", "DSN={x;PWD=********", "DSN={x;PWD=********}}", refused},
        {"DSN={x;PWD=secret}", "", "DSN={x;PWD=********", "DSN={x;PWD=********;UID=u",
         "DSN={x;PWD=secret};UID=u"},
        {"vt;PWD={a;b}", "", "vt;PWD=********", "vt;PWD={********}", refused},
        {"vt;PWD={ab", "", "vt;PWD=********", "vt;PWD=********;UID=u", refused},
        // Passwords whose hidden braces hold a ';' and blanks, the separators beside their masks swapped:
        // each would stand under the other's key.
        {"DSN=vt;PWD={zz;9} UID=u;PWD=q77;APP=x", "", "DSN=vt;PWD=******** UID=u;PWD=********;APP=x",
         "DSN=vt;PWD=********;UID=u;PWD=******** APP=x", refused},
        {"PWD={a;b} X=1;PWD={c;d};Y=2", "", "PWD=******** X=1;PWD=********;Y=2",
         "PWD=********;X=1;PWD=******** Y=2", refused},
        // ... or where one mask hid two values that run into each other, a ';' typed over moving the first of
        // them from a key of its own into another value.
        {"DSN={x;PWD=q1}; DATABASE=reg DSN={x;PWD=q2} PWD={q3;b}", "",
         "DSN={x;PWD=********; DATABASE=reg DSN={x;PWD=********",
         "DSN={x;PWD=********; DATABASE=reg DSN={x PWD=********", refused},
        {"DSN={x;PWD=q1}; DATABASE=reg DSN={x;PWD=q2} PWD={q3;b}", "",
         "DSN={x;PWD=********; DATABASE=reg DSN={x;PWD=********",
         "DSN={x;PWD=********; DATABASE=reg2 DSN={x;PWD=********",
         "DSN={x;PWD=q1}; DATABASE=reg2 DSN={x;PWD=q2} PWD={q3;b}"},
        {"DSN=vt;PWD={zz;9} UID=u;PWD=q77;APP=x", "", "DSN=vt;PWD=******** UID=u;PWD=********;APP=x",
         "PWD=******** UID=u;DSN=vt;APP=x;PWD=********", "PWD={zz;9} UID=u;DSN=vt;APP=x;PWD=q77"},
        // Masked again, the text shows in the clear what was left as shown in the clear: a ';' deleted, or
        // typed over, after a mask would hide the text after it with the password; a ';' typed beside a
        // character moves it into the password in one reading of the text, which decides.
        {"DSN=vt;PWD=zz9;UID=u", "", "DSN=vt;PWD=********;UID=u", "DSN=vt;PWD=********UID=u", refused},
        {"DSN=vt;PWD=zz9;UID=u", "", "DSN=vt;PWD=********;UID=u", "DSN=vt;PWD=******** UID=u", refused},
        {"PWD=a;PWD=b", "", "PWD=********;PWD=********", "PWD=********PWD=********", refused},
        {"Description=PWD=zz9;UID=u", "", "Description=PWD=********;UID=u", "Description=PWD=******** U;ID=u",
         refused},
        {"DSN=vt;PWD=zz9;UID=u", "", "DSN=vt;PWD=********;UID=u", "DSN=vt;PWD=new;UID=u",
         "DSN=vt;PWD=new;UID=u"},
        {"DSN=vt;PWD=zz9;UID=u", "", "DSN=vt;PWD=********;UID=u", "DSN=vt;PWD=longpasswordUID=u", refused},
        {"DSN=vt;PWD=zz9;UID=u", "", "DSN=vt;PWD=********;UID=u", "DSN=vt;PWD=UID=u", refused},
        // A password key typed within a key or value shown in the clear would hide the text after it.
        {"DSN=vt;UID=u", "", "DSN=vt;UID=u", "DSN=vt;UID=PWD=u", refused},
        {"DSN=vt;UID=u", "", "DSN=vt;UID=u", "DSN=vt;UIDPWD=u", refused},
        {"DSN=vt;UID=u", "", "DSN=vt;UID=u", "DSN=vt;UID=u;PWD=new", "DSN=vt;UID=u;PWD=new"},
        {"DSN=vt;PWD=zz9;DATABASE=reg", "", "DSN=vt;PWD=********;DATABASE=reg", "DSN=vt;PWD=Secret1",
         "DSN=vt;PWD=Secret1"},
        {"DSN=vt;PWD=zz9;DATABASE=reg", "", "DSN=vt;PWD=********;DATABASE=reg", "DSN=vt;PWD=mypassreg",
         "DSN=vt;PWD=mypassreg"},
        {"PWD=a;PWD=b", "", "PWD=********;PWD=********", "PWD=********;PWD=********", "PWD=a;PWD=b"},
        // A mask cut into, and the mask after it taken for it where that mask's key now reads otherwise: the
        // password of the one left whole would be lost.
        {"UID=u ; DSN={x;PWD=zz9};PWD=yy8", "", "UID=u ; DSN={x;PWD=********;PWD=********",
         "UID=u ; DSN={x;PWD=*****;PWD=********", refused},
        {"DATABASE=reg MYPWD=zz9; pwd = yy8 ", "", "DATABASE=reg MYPWD=********; pwd = ********",
         "DATABASE=reg MYPWD=****pwd = ********", refused},
        // A mask left where it was shown stands for its value also where the text shown reads otherwise than
        // the one it stands for: a brace the mask hid leaves a shown '{' open, the display drops a byte-order
        // mark.
        {"X={PWD=a}b;UID=u;PWD=zz9", "", "X={PWD=********;UID=u;PWD=********",
         "X={PWD=********;UID=v;PWD=********", "X={PWD=a}b;UID=v;PWD=zz9"},
        // ... but never where the text it stands for puts the password under another key: here within the
        // value of UID, once the brace the first mask hid closes.
        {"X={PWD=a}b;UID=u;PWD=zz9", "", "X={PWD=********;UID=u;PWD=********",
         "X={PWD=********;UID=PWD=********", refused},
        {"\xEF\xBB\xBFPWD=zz9;UID=u", "", "PWD=********;UID=u", "PWD=********;UID=v",
         "\xEF\xBB\xBFPWD=zz9;UID=v"},
        // Every character stands for its bytes in the encoding the text was shown in, typed or left as
        // shown, wherever typing went: a tab, text not in UTF-8, a character the box shows as nothing; a
        // byte-order mark the display drops stays in front, once.
        {"a\tb;PWD=x", "", "a\tb;PWD=********", "a\tb;PWD=********;c", "a\tb;PWD=x;c"},
        {"DSN=vt;APP=a\tb;PWD=zz9", "", "DSN=vt;APP=a\tb;PWD=********", "DSN=vt;APP=A\tbc;PWD=********",
         "DSN=vt;APP=A\tbc;PWD=zz9"},
        {"DSN=Qu\xE9"
         "bec;UID=Jos\xE9",
         "",
         "DSN=Qu\u00E9"
         "bec;UID=Jos\u00E9",
         "DSN=QU\u00E9"
         "bec2;UID=Jos\u00E9",
         "DSN=QU\xE9"
         "bec2;UID=Jos\xE9"},
        {"DSN=\x80uro;APP=x;PWD=zz9", "", "DSN=\u20ACuro;APP=x;PWD=********",
         "APP=x;DSN=a\u20AC"
         "buro;PWD=********",
         "APP=x;DSN=a\x80"
         "buro;PWD=zz9"},
        {"DSN=caf\xE9;UID=u", "", "DSN=caf\u00E9;UID=u", "DSN=caf\u00E9;UID=\u00E9", "DSN=caf\xE9;UID=\xE9"},
        {"DSN=caf\xE9;UID=u", "", "DSN=caf\u00E9;UID=u", "DSN=caf\u00E9;UID=\u0160\u0081\u2019",
         "DSN=caf\xE9;UID=\x8A\x81\x92"},
        {"DSN=caf\xE9;UID=u", "", "DSN=caf\u00E9;UID=u", "DSN=caf\u00E9;UID=\u0141", refused},
        {"DSN=vt;UID=u\xEF\xBB\xBFx;PWD=zz9", "", "DSN=vt;UID=u\uFEFFx;PWD=********",
         "DSN=vt;UID=U\uFEFFx2;PWD=********", "DSN=vt;UID=U\xEF\xBB\xBFx2;PWD=zz9"},
        {"\xEF\xBB\xBFPort=5432;PWD=zz9", "", "Port=5432;PWD=********", "PWD=n3w;Port=5432",
         "\xEF\xBB\xBFPWD=n3w;Port=5432"},
        {"\xEF\xBB\xBFPort=5432;PWD=zz9", "", "Port=5432;PWD=********", "PWD=******** ;Port=5432",
         "\xEF\xBB\xBFPWD=zz9 ;Port=5432"},
        {"caf\xE9;PWD=x", "", "caf\u00E9;PWD=********", "caf\u00E9!;PWD=********", "caf\xE9!;PWD=x"},
        {"DSN=caf\xE9;PWD=x;UID=Andr\xE9", "", "DSN=caf\u00E9;PWD=********;UID=Andr\u00E9",
         "DSN=caf\u00E9;UID=Andr\u00E9;PWD=********", "DSN=caf\xE9;UID=Andr\xE9;PWD=x"},
        {"caf\xC3\xA9;PWD=\xC3\xBC", "", "caf\u00E9;PWD=********", "caf\u00E9s;PWD=********",
         "caf\xC3\xA9s;PWD=\xC3\xBC"},
        {"\xEF\xBB\xBFvt;PWD=\xF0\x9F\x94\x91", "", "vt;PWD=********", "vt;PWD=********;\U0001F511",
         "\xEF\xBB\xBFvt;PWD=\xF0\x9F\x94\x91;\xF0\x9F\x94\x91"},
        {"DSN=vt;PWD=zz9;UID=u\xEF\xBB\xBF;DATABASE=reg", "", "DSN=vt;PWD=********;UID=u\uFEFF;DATABASE=reg",
         "DSN=vt;PWD=********;UID=v\uFEFF;DATABASE=reg", "DSN=vt;PWD=zz9;UID=v\xEF\xBB\xBF;DATABASE=reg"},
        {"DSN=vt;PWD=zz9;UID=u\xEF\xBB\xBF", "", "DSN=vt;PWD=********;UID=u\uFEFF", "", ""},
        {"DSN=vt\xEF\xBB\xBF;UID=u;PWD=zz9", "", "DSN=vt\uFEFF;UID=u;PWD=********",
         "UID=u;DSN=vt\uFEFF;PWD=********", "UID=u;DSN=vt\xEF\xBB\xBF;PWD=zz9"},
        {"a\xEF\xBB\xBF", "", "a\uFEFF", "a\uFEFFx", "a\xEF\xBB\xBFx"},
        // Stars shown in the clear under what shows as a key, and a mask: the one tells from the other.
        {"PW\xEF\xBB\xBF"
         "D=********;PWD=zz9",
         "", "PW\uFEFFD=********;PWD=********", "PWD=********;X", "PWD=zz9;X"},
        {"DSN=v\xEF\xBB\xBFt;UID=u", "", "DSN=v\uFEFFt;UID=u", "DSN=v\uFEFFt2;UID=u",
         "DSN=v\xEF\xBB\xBFt2;UID=u"},
        {"DSN=caf\xE9\tx;PWD=zz9", "", "DSN=caf\u00E9\tx;PWD=********", "DSN=caf\u00E9\txy;PWD=********",
         "DSN=caf\xE9\txy;PWD=zz9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dataSource) + " typed as " + c.typed);
        const ShownDataSource shown = ShownDataSource::Masked(c.dataSource, c.password);
        EXPECT_EQ(shown.Text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(shown.OfTyped(QString::fromUtf8(c.typed)), c.taken);
    }
    // A U+FEFF after the byte-order mark the box does not show is a character of the text.
    const QString feff(QChar(0xFEFF));
    const ShownDataSource twice = ShownDataSource::Masked("\xEF\xBB\xBF\xEF\xBB\xBFx", "");
    EXPECT_EQ(twice.Text(), feff + QStringLiteral("x"));
    EXPECT_EQ(twice.OfTyped(feff + QStringLiteral("xy")), "\xEF\xBB\xBF\xEF\xBB\xBFxy");
    EXPECT_EQ(twice.OfTyped(QStringLiteral("xy")), "\xEF\xBB\xBFxy");
    // A key moved before a long name in Latin-1 keeps the name's bytes.
    const std::string name(2040, '\xE9');
    const ShownDataSource latin1 = ShownDataSource::Masked("DSN=" + name + ";PWD=zz9;UID=u", "");
    const QString shownName(2040, QChar(0xE9));
    EXPECT_EQ(latin1.OfTyped(QStringLiteral("UID=u;DSN=") + shownName + QStringLiteral(";PWD=********")),
              "UID=u;DSN=" + name + ";PWD=zz9");
}

// Edits made at random of data sources whose attributes are parted by ';', blanks and tabs, which hold
// characters the box shows otherwise than as their bytes: none taken shows a password in the clear.
TEST(ShownDataSource, NoRandomEditTakenShowsAPassword) {
    veltro::testing::DataSourceEdits edits(20240611);
    int taken = 0;
    for (int k = 0; k < 2000; ++k) {
        const veltro::testing::DataSourceEdit e = edits.Next();
        const std::optional<std::string> read =
            ShownDataSource::Masked(e.dataSource, e.password).OfTyped(e.typed);
        if (read) {
            ++taken;
            EXPECT_FALSE(veltro::testing::DataSourceEdits::ShowsASecret(e, *read))
                << e.dataSource << " (password " << e.password << ") typed as " << e.typed.toStdString()
                << " taken as " << *read;
        }
    }
    EXPECT_GT(taken, 0);
}

using veltro::testing::Escaped;
using veltro::testing::RefusalName;

// The same edits in a data source's box and in a path box, in UTF-8 texts and in Western Windows ones. None
// taken loses the password of a mask left whole (as stars, or to another mask), puts it under another key,
// where no mask stands for it or out of the order of the masks that stand for the passwords, shows a
// password, hides a character the box showed in the clear and the edit left as shown, changes the bytes of
// an attribute left as shown, or holds a password key whose value is stars alone; each character of what is
// taken is that of the text typed, in order: a character left as shown keeps its bytes, a typed one is stored
// in the encoding the text was shown in, a byte-order mark the text began with stays in front, and the text
// taken shows again what was typed but for passwords typed, which it masks. A character the Western Windows
// code page lacks, typed into a text shown in it, is refused as such, and only such a character is. Each
// fault is told once, with its first case.
TEST(ShownDataSource, NoRandomEditTakenLosesMovesOrShowsAPasswordOrStoresOtherThanTyped) {
    using veltro::testing::DataSourceEdit;
    using veltro::testing::DataSourceEdits;
    constexpr int kEdits = 2000;
    for (const bool path : {false, true}) {
        SCOPED_TRACE(path ? "path box" : "data source box");
        DataSourceEdits edits(20240611, path);
        veltro::testing::EditFaults faults;
        for (int k = 0; k < kEdits; ++k) {
            const DataSourceEdit e = edits.Next();
            veltro::TypedRefused refused;
            const std::optional<std::string> read = edits.Read(e, &refused);
            faults.Judge(e, read, refused);
        }
        for (const std::string& fault : faults.Report()) {
            ADD_FAILURE() << fault;
        }
        EXPECT_GT(faults.Taken(), 0);
        EXPECT_GT(faults.Outside(), 0);
    }
}

// Characters the box shows otherwise than as their bytes (a byte-order mark after the start, shown as
// nothing, at every place; a tab; control characters; a Latin-1 byte), in the data source and typed anywhere,
// in both boxes; the box emptied, and filled to the most it holds: the reading returns, and a text it takes
// shows no password and loses none.
TEST(ShownDataSource, NoTextStopsTheReading) {
    using veltro::testing::DataSourceEdit;
    using veltro::testing::DataSourceEdits;
    constexpr qsizetype kBoxHolds = 32767;
    const std::string plain = "DSN=vt;PWD=Q857;UID=u;DATABASE=reg";
    struct Source {
        std::string dataSource;
        std::string password;
        bool filled = false;
    };
    std::vector<Source> sources;
    for (size_t at = 0; at <= plain.size(); ++at) {
        sources.push_back({plain.substr(0, at) + "\xEF\xBB\xBF" + plain.substr(at), "", at == 21});
    }
    for (const char* odd : {"\t", "\x01", "\x81", "\xE9", "\r\n", "\xEF\xBB\xBF\xE9"}) {
        for (const size_t at : {size_t{5}, size_t{15}, size_t{21}}) {
            sources.push_back({plain.substr(0, at) + odd + plain.substr(at), "", at == 21});
        }
    }
    sources.push_back({"data\\X\xEF\xBB\xBF.csv;PWD=Q857;UID=u", "", true});
    sources.push_back({"DSN=vt;PWD={a; Q857 ;b} UID=u\xEF\xBB\xBF;PWD=Q858;APP=x", "", true});
    sources.push_back({"DSN=vt;UID=u\t;DESCRIPTION=Q857;Server=srv-Q857\xEF\xBB\xBF", "Q857", true});
    sources.push_back({"", "", true});
    const QString bom(QChar(0xFEFF));
    for (const Source& source : sources) {
        for (const bool path : {false, true}) {
            // The passwords the box hides: where a byte-order mark parts a key's name, it shows the value.
            std::vector<std::string> secrets;
            for (const auto& [begin, end] :
                 veltro::text::PasswordStretches(source.dataSource, path ? "" : source.password)) {
                for (size_t at = source.dataSource.find('Q', begin); at < end;
                     at = source.dataSource.find('Q', at + 1)) {
                    secrets.push_back(source.dataSource.substr(at, 4));
                }
            }
            const DataSourceEdit shown =
                DataSourceEdits::Unedited(source.dataSource, source.password, secrets, path);
            std::vector<DataSourceEdit> edits(4, shown);
            const qsizetype user = shown.typed.indexOf(QStringLiteral("UID=u"));
            if (user >= 0) {
                edits[1].Delete(user + 4, 1);
                edits[1].Type(user + 4, QStringLiteral("v"));
            }
            edits[2].Delete(0, shown.typed.size());
            edits[3].Type(0, bom + QStringLiteral("\t\u00E9\x01"));
            for (qsizetype at = 0; at <= shown.typed.size(); ++at) {
                edits.push_back(shown);
                edits.back().Type(at, bom);
            }
            if (source.filled) {
                for (const QString& fill : {bom + QStringLiteral("x\t\u00E9;"),
                                            QStringLiteral("PWD=") + bom + QStringLiteral("********\x01;")}) {
                    edits.push_back(shown);
                    while (edits.back().typed.size() + fill.size() <= kBoxHolds) {
                        edits.back().Type(edits.back().typed.size(), fill);
                    }
                }
            }
            const ShownDataSource box = path ? ShownDataSource::Path(source.dataSource)
                                             : ShownDataSource::Masked(source.dataSource, source.password);
            for (const DataSourceEdit& e : edits) {
                const std::optional<std::string> read = box.OfTyped(e.typed);
                if (read) {
                    EXPECT_FALSE(DataSourceEdits::ShowsASecret(e, *read) ||
                                 DataSourceEdits::LosesASecret(e, *read))
                        << (path ? "path " : "data source ") << e.dataSource << " typed as "
                        << e.typed.left(200).toStdString() << " taken as " << read->substr(0, 200);
                }
            }
        }
    }
}

// Keys moved across a mask by the box's own cut and paste, and new passwords typed over a mask and every key
// after it, at random in data sources of plain keys, read as the box tells their characters: each is taken
// exactly, in a data source's box and in a path box.
TEST(ShownDataSource, OrdinaryEditsAreTakenExactly) {
    for (const bool path : {false, true}) {
        SCOPED_TRACE(path ? "path box" : "data source box");
        veltro::testing::OrdinaryEdits edits(20261217, path);
        for (int k = 0; k < 2000; ++k) {
            const veltro::testing::OrdinaryEdit e = edits.Next();
            EXPECT_EQ(edits.Read(e), e.expected) << e.dataSource << " typed as " << e.typed.toStdString();
        }
    }
}

// A box only code writes stands for what it was shown while it shows that, and for what code put there
// since. A data file's path has its password keys masked too; stars in a path are characters.
TEST(ShownDataSource, TextThatCodePutsThereOrAPathStandsForItself) {
    const ShownDataSource database = ShownDataSource::Masked("vt;PWD=zz9", "");
    EXPECT_EQ(database.Of(QStringLiteral("vt;PWD=********")), "vt;PWD=zz9");
    EXPECT_EQ(database.Of(QStringLiteral("/data/********.csv")), "/data/********.csv");
    const ShownDataSource path = ShownDataSource::Path("/data/caf\xE9.csv");
    EXPECT_EQ(path.Text(), QStringLiteral("/data/caf\u00E9.csv"));
    EXPECT_EQ(path.Of(path.Text()), "/data/caf\xE9.csv");
    EXPECT_EQ(path.OfTyped(QStringLiteral("/data/********.csv")), "/data/********.csv");
    const ShownDataSource left = ShownDataSource::Path("DSN=vt;PWD=zz9");
    EXPECT_EQ(left.Text(), QStringLiteral("DSN=vt;PWD=********"));
    EXPECT_EQ(left.Of(left.Text()), "DSN=vt;PWD=zz9");
    EXPECT_EQ(ShownDataSource().OfTyped(QStringLiteral("x")), "x");
}

// A path box keeps the value of a mask left where it was shown, as a data source's box does, also where the
// text shown reads otherwise than the path, and refuses what the data source's box refuses: a mask it showed
// never becomes stars of the path, nor does text it showed in the clear become part of a password. Stars
// typed are characters of the path where every mask it showed is left whole, and where it showed none.
TEST(ShownDataSource, APathTakesStarsAsCharactersOnlyWhereTheyWereNoMask) {
    const std::optional<std::string> refused;
    const struct {
        const char* path;
        const char* typed;
        std::optional<std::string> taken;
    } cases[] = {
        {"X={PWD=a}b;UID=u;PWD=zz9", "X={PWD=********;UID=v;PWD=********", "X={PWD=a}b;UID=v;PWD=zz9"},
        {"X.csv;PWD=zz9;UID=admin", "X.csv;UID=admin;PWD=********", "X.csv;UID=admin;PWD=zz9"},
        {"X.csv;PWD=zz9;UID=admin", "X.csv;PWD=letmein", "X.csv;PWD=letmein"},
        {"X.csv****;PWD=zz9", "X.csv****", "X.csv****"},
        {"\xEF\xBB\xBFPWD=zz9;UID=u", "PWD=********;UID=v", "\xEF\xBB\xBFPWD=zz9;UID=v"},
        {"DSN=vt;UID=u;PWD=zz9", "DSN=vt;UID=v;PWD=********", "DSN=vt;UID=v;PWD=zz9"},
        {"/data/a.csv", "/data/********.csv", "/data/********.csv"},
        {"X.csv;PWD=zz9", "X********.csv;PWD=********", "X********.csv;PWD=zz9"},
        {"data\\X\xEF\xBB\xBF.csv;PWD=zz9;UID=u", "data\\X\xEF\xBB\xBF.csv;PWD=********;UID=v",
         "data\\X\xEF\xBB\xBF.csv;PWD=zz9;UID=v"},
        {"/data/2025/Qu\xE9"
         "bec_2025.csv",
         "/data/2026/Qu\u00E9"
         "bec_2026.csv",
         "/data/2026/Qu\xE9"
         "bec_2026.csv"},
        {"X.csv;UID=u;PWD=zz9;DATABASE=reg", "X.csv;UID=u;PWD=******** ;DATABASE=reg",
         "X.csv;UID=u;PWD=zz9 ;DATABASE=reg"},
        {"X.csv;PWD=zz9", "X.csv;PWD=******** ", "X.csv;PWD=zz9 "},
        {"X.csv;PWD=zz9;UID=admin", "X.csv ; PWD=******** ; UID=admin", "X.csv ; PWD=zz9 ; UID=admin"},
        // A mask under another key, or one that the path would not show again as it stands.
        {"vt;PWD=zz9;UID=u", "vt;APP=********;UID=u", refused},
        {"DSN=vt;PWD=secret PWD={a;b}", "DSN=vt;UID=********", refused},
        {"DSN={x;PWD=secret}", "DSN={x;PWD=********}", refused},
        {"PWD={p;2};PWD=q", "PWD=********x********", refused},
        {"PWD=a;PWD=b", "PWD=********PWD=********", refused},
        {"PWD=a;UID=u;PWD=b", "PWD=********PWD=********", refused},
        {"X.csv;PWD=zz9;DATABASE=reg;PWD=yy8", "X.csv;PWD=********PWD=********", refused},
        {"DSN=vt;PWD={ab", "DSN=vt;PWD=********;UID=u", refused},
        {"DSN=vt;PWD={a;b}", "DSN=vt;PWD={********}", refused},
        // Text shown in the clear that would be hidden.
        {"DSN=vt;PWD=zz9;UID=u", "DSN=vt;PWD=********UID=u", refused},
        {"DSN=vt;PWD=zz9;UID=u", "DSN=vt;PWD=******** UID=u", refused},
        // A mask cut into; stars where a mask shown is gone, which may be that mask moved; a '{' typed that
        // puts a key in another place.
        {"X.csv;PWD=zz9", "X.csv;PWD=*******", refused},
        {"X.csv;PWD=zz9", "/data/********.csv", refused},
        {"a****;PWD=zz9", "WD=********", refused},
        {"a****;PWD=zz9;X", "WD=********;X", refused},
        {"X.csv****;PWD=zz9", "X.csv****WD=********", refused},
        {"DSN=vt;PWD=zz9", "DSN=vt;P;PWD=abcD=********", refused},
        {"X=PWD=a}b;UID=u;PWD=zz9", "X={PWD=********;UID=u;PWD=********", refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " typed as " + c.typed);
        EXPECT_EQ(ShownDataSource::Path(c.path).OfTyped(QString::fromUtf8(c.typed)), c.taken);
    }
}

// A box that refuses a typed text says why, in the terms of what it shows: a mask that stands for no
// password, a password that what was typed beside its mask would change, text shown in the clear that would
// be hidden, stars left of a mask cut into; a character the text's code page lacks, and where it stands
// where nobody sees it; the settings' password moved out of the value it was shown within, the key named as
// the box now shows it.
TEST(ShownDataSource, ARefusalSaysWhatToTypeAgain) {
    using veltro::TypedRefusal;
    using veltro::TypedRefused;
    const auto none = std::nullopt;
    const struct {
        bool path;
        const char* dataSource;
        const char* password;
        const char* typed;
        TypedRefused refused;
    } cases[] = {
        {false, "vt;PWD=zz9", "", "vt;PWD=****x****", {TypedRefusal::MaskCutInto, "PWD", none}},
        {true, "X.csv;PWD=zz9", "", "X.csv;PWD=*", {TypedRefusal::MaskCutInto, "PWD", none}},
        {false, "PWD=a;PWD=b", "", "PWD=********;PWD=", {TypedRefusal::MaskRemoved, "PWD", none, 1}},
        {false,
         "vt;PWD=zz9",
         "",
         "vt;PWD=********;PWD=********",
         {TypedRefusal::MaskStandsForNothing, "PWD", none, 2}},
        {false, "DSN=vt;UID=u", "", "DSN=vt;UID=PWD=u", {TypedRefusal::PasswordKeyWithin, "", none}},
        {false, "DSN=vt;PWD=zz9;UID=u", "", "DSN=vt;PWD=UID=u", {TypedRefusal::ClearTextHidden, "", none}},
        {false, "DSN=vt;PWD=zz9", "", "DSN=vt;PWD=x********", {TypedRefusal::ValueChanged, "", "PWD"}},
        // Typed after the mask, its ';' still there; the ';' deleted.
        {false,
         "PWD=zz9;UID=admin",
         "",
         "PWD=********x;UID=admin",
         {TypedRefusal::ValueChanged, "PWD", none}},
        {false, "PWD=zz9;vt", "", "PWD=********vt", {TypedRefusal::MaskEndRemoved, "PWD", none}},
        {true, "X.csv;PWD=zz9;vt", "", "X.csv;PWD=********vt", {TypedRefusal::MaskEndRemoved, "PWD", none}},
        {false, "vt;PWD=zz9", "", "vt;APP=********", {TypedRefusal::MaskStandsForNothing, "", "APP"}},
        {true,
         "vt;PWD=zz9;UID=u",
         "",
         "vt;APP=********;UID=u",
         {TypedRefusal::MaskStandsForNothing, "", "APP"}},
        {false, "DSN={x;PWD=secret}", "", "DSN={x;PWD=********}", {TypedRefusal::ValueChanged, "PWD", none}},
        {true, "DSN={x;PWD=secret}", "", "DSN={x;PWD=********}", {TypedRefusal::ValueChanged, "PWD", none}},
        {true, "DSN=vt;PWD={ab", "", "DSN=vt;PWD=********;UID=u", {TypedRefusal::ValueChanged, "PWD", none}},
        {true, "DSN=vt;PWD={a;b}", "", "DSN=vt;PWD={********}", {TypedRefusal::ValueChanged, "", "PWD"}},
        {false,
         "DSN=vt;PWD=zz9;UID=u",
         "",
         "DSN=vt;PWD=********UID=u",
         {TypedRefusal::ClearTextHidden, "", none}},
        {true,
         "DSN=vt;PWD=zz9;UID=u",
         "",
         "DSN=vt;PWD=******** UID=u",
         {TypedRefusal::ClearTextHidden, "", none}},
        {true, "PWD=a;PWD=b", "", "PWD=********PWD=********", {TypedRefusal::ClearTextHidden, "", none}},
        // A character the text's code page lacks: named, and where nobody sees it, where it stands.
        {false,
         "DSN=caf\xE9;UID=u",
         "",
         "DSN=caf\u00E9;UID=\u0141",
         {TypedRefusal::NotInCodePage, "\u0141", "DSN=caf\u00E9;UID="}},
        {false,
         "caf\xE9",
         "",
         "caf\u00E9\U0001F511",
         {TypedRefusal::NotInCodePage, "\U0001F511", "caf\u00E9"}},
        {false,
         "caf\xE9",
         "",
         "caf\u00E9\uFEFFx",
         {TypedRefusal::NotInCodePage, QStringLiteral("\uFEFF"), "caf\u00E9"}},
        {true,
         "/data/Qu\xE9"
         "bec.csv",
         "",
         "\u200B/data/Qu\u00E9bec.csv",
         {TypedRefusal::NotInCodePage, "\u200B", ""}},
        // The settings' password moved out of the value it was shown within.
        {false,
         "DSN=vt;UID=u;DESCRIPTION=zz9",
         "zz9",
         "DSN=vt;UID=********;DESCRIPTION=u",
         {TypedRefusal::PasswordWithinValueMoved, "DESCRIPTION", none}},
        {false,
         "DSN=vt;UID=u;DESCRIPTION=zz9",
         "zz9",
         "DSN=vt;UID=u********;DESCRIPTION=",
         {TypedRefusal::PasswordWithinValueMoved, "DESCRIPTION", none}},
        {false,
         "DSN=vt;UID=u;DESCRIPTION=zz9",
         "zz9",
         "DSN=vt;UID=u;Server=********",
         {TypedRefusal::PasswordWithinValueMoved, "DESCRIPTION", "Server"}},
        {false,
         "DSN=vt;UID=a*zz9",
         "zz9",
         "DSN=vt;UID=a*********b",
         {TypedRefusal::PasswordWithinValueMoved, "UID", none}},
        {false,
         "srv-zz9;UID=u",
         "zz9",
         "UID=srv-********",
         {TypedRefusal::PasswordWithinValueMoved, "", "UID"}},
        // Named as the box now shows the key: in another letter case, or renamed.
        {false,
         "DSN=vt;Database=cancer_zz9",
         "zz9",
         "DSN=vt;DATABASE=cancer_*********",
         {TypedRefusal::PasswordWithinValueMoved, "DATABASE", none}},
        {false,
         "DSN=vt;Database=cancer_zz9",
         "zz9",
         "DSN=vt;DB=cancer_********",
         {TypedRefusal::PasswordWithinValueMoved, "Database", "DB"}},
        // Where a brace that another mask hid closes, the shown text reads one attribute where a driver reads
        // two: the stars would stand within a key's name.
        {false,
         "X={PWD=a}Q839;DESCRIPTION=Q345",
         "Q345",
         "X={PWD=********;DESCRI********PTION=",
         {TypedRefusal::PasswordWithinValueMoved, "X", none}},
        // One of two values that showed the settings' password within them gone.
        {false,
         "Database=cancer_zz9;Database=reg_zz9",
         "zz9",
         "Database=cancer_********",
         {TypedRefusal::WithinValueRemoved, "Database", none}},
        {false,
         "Database=zz9;Database=zz9",
         "zz9",
         "Database=********",
         {TypedRefusal::WithinValueRemoved, "Database", none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dataSource) + " typed as " + c.typed);
        const ShownDataSource shown =
            c.path ? ShownDataSource::Path(c.dataSource) : ShownDataSource::Masked(c.dataSource, c.password);
        TypedRefused refused{TypedRefusal::PasswordKeyWithin, "x", "y"};
        EXPECT_EQ(shown.OfTyped(QString::fromUtf8(c.typed), &refused), std::nullopt);
        EXPECT_EQ(RefusalName(refused.why), RefusalName(c.refused.why));
        EXPECT_EQ(refused.what, c.refused.what);
        EXPECT_EQ(refused.where, c.refused.where);
        EXPECT_EQ(refused.whatRank, c.refused.whatRank);
    }

    const struct {
        TypedRefused refused;
        const char* box;
        const char* says;
    } messages[] = {
        {{TypedRefusal::PasswordWithinValueMoved, "DESCRIPTION", none},
         "DSN",
         "The DSN box shows ******** where the logon password stands within the value of DESCRIPTION: those "
         "stars stand for it only there, as often as they were shown. Please type the value of DESCRIPTION "
         "again in full, with the password in place of the stars."},
        {{TypedRefusal::PasswordWithinValueMoved, "Database", "DB"},
         "DSN",
         "The DSN box shows ******** within the value of DB, but those stars stand for the logon password "
         "only "
         "within the value of Database, where they were shown, and the box no longer shows that. Please type "
         "the value of DB again in full, with the password in place of the stars."},
        {{TypedRefusal::MaskRemoved, "PWD", none},
         "DSN",
         "The DSN box showed more than one password as ********, and not all of them are left: which one the "
         "******** under PWD stands for cannot be told. Please type the password of PWD in place of the "
         "stars."},
        {{TypedRefusal::MaskRemoved, "PWD", none, 2},
         "DSN",
         "The DSN box showed more than one password as ********, and not all of them are left: which one the "
         "******** under the second PWD stands for cannot be told. Please type the password of the second "
         "PWD "
         "in place of the stars."},
        {{TypedRefusal::MaskUnderAnotherKey, "PWD", "PASSWORD"},
         "File 1",
         "The File 1 box shows ******** under PWD, but those stars stand for the password it showed under "
         "PASSWORD. Please type the password of PWD in place of the stars."},
        {{TypedRefusal::MaskUnderAnotherKey, "pwd", "PWD", 12, 3},
         "DSN",
         "The DSN box shows ******** under the 12th pwd, but those stars stand for the password it showed "
         "under "
         "the third PWD. Please type the password of the 12th pwd in place of the stars."},
        {{TypedRefusal::MaskOutsideItsKey, "PWD", "PWD"},
         "DSN",
         "The DSN box shows ******** where no password key stands, but those stars stand for the password it "
         "showed under PWD. Please put them back as the value of PWD, or type in their place what belongs "
         "there."},
        {{TypedRefusal::MaskOutsideItsKey, "pwd", "pwd", 3, 2},
         "File 1",
         "The File 1 box shows ******** where no password key stands, but those stars stand for the password "
         "it showed under the second pwd. Please put them back as the value of the third pwd, or type in "
         "their "
         "place what belongs there."},
        // The key it was shown under gone, and others of its name left.
        {{TypedRefusal::MaskOutsideItsKey, "", "PWD"},
         "DSN",
         "The DSN box shows ******** where no password key stands, but those stars stand for the password it "
         "showed under PWD. Please type in their place what belongs there."},
        {{TypedRefusal::LogonPasswordUnderKey, "PWD", "UID"},
         "DSN",
         "The DSN box shows ******** under PWD, but those stars stand for the logon password, which it "
         "showed "
         "within the value of UID. Please type the password of PWD in place of the stars."},
        {{TypedRefusal::LogonPasswordUnderKey, "PASSWORD", "", 21},
         "DSN",
         "The DSN box shows ******** under the 21st PASSWORD, but those stars stand for the logon password, "
         "which it showed within the data source name. Please type the password of the 21st PASSWORD in "
         "place "
         "of the stars."},
        {{TypedRefusal::WithinValueRemoved, "Database", none},
         "DSN",
         "The DSN box showed ******** where the logon password stands within the values of more than one "
         "Database, and not all of them are left: which one went cannot be told. Please type the value of "
         "each "
         "Database that stays again in full, with the password in place of the stars."},
        {{TypedRefusal::NotInCodePage, "\u0141", "DSN=caf\u00E9;UID="},
         "File 1",
         "The File 1 box holds \u201C\u0141\u201D, a character that this text, kept in the Western Windows "
         "code "
         "page, cannot hold. Please take it out, or type another character in its place."},
        {{TypedRefusal::NotInCodePage, QStringLiteral("\uFEFF"), "DSN=caf\u00E9"},
         "DSN",
         "The DSN box holds U+FEFF, a character shown as nothing, right after \u201C"
         "DSN=caf\u00E9\u201D: this text, kept in the Western Windows code page, cannot hold it. Please take "
         "it "
         "out."},
        {{TypedRefusal::NotInCodePage, "\u2003", "/data/a much longer path/Qu\u00E9bec"},
         "File 1",
         "The File 1 box holds U+2003, a blank, right after \u201C\u2026nger path/Qu\u00E9"
         "bec\u201D: this "
         "text, kept in the Western Windows code page, cannot hold it. Please take it out."},
        {{TypedRefusal::NotInCodePage, "\u0080", ""},
         "DSN",
         "The DSN box holds U+0080, a character shown as nothing, at the start of the text: this text, kept "
         "in "
         "the Western Windows code page, cannot hold it. Please take it out."},
        {{TypedRefusal::ValueChanged, "", none},
         "DSN",
         "The DSN box shows ******** where a password is hidden, but the text beside the stars would become "
         "part of that password. Please type the whole password in place of the stars, or take out what "
         "stands beside them."},
        {{TypedRefusal::ValueChanged, "PWD", none, 1},
         "DSN",
         "The DSN box shows ******** under the first PWD where a password is hidden, but the text beside the "
         "stars would become part of that password. Please type the whole password in place of the stars, or "
         "take out what stands beside them."},
        {{TypedRefusal::MaskStandsForNothing, "", "PWD", 0, 2, true},
         "DSN",
         "The data source holds ******** after the value of the second PWD in place of a password. Please "
         "type the password itself into the DSN box, in place of the stars."},
        {{TypedRefusal::MaskStandsForNothing, "", ""},
         "DSN",
         "The data source holds ******** within the data source name in place of a password. Please type the "
         "password itself into the DSN box, in place of the stars."},
        {{TypedRefusal::MaskCutInto, "", "UID"},
         "File 1",
         "The File 1 box showed a password as ********, and stars are left within the value of UID without "
         "the whole mask. Please type the whole password in place of the stars, or put the ******** back as "
         "it was."},
        {{TypedRefusal::ClearTextJoined, "", none},
         "File 1",
         "Text the File 1 box shows in the clear would become part of a password and be hidden. Please end "
         "the "
         "password before that text, or take out what was typed before it."},
        {{TypedRefusal::MaskEndRemoved, "pwd", none},
         "DSN",
         "The DSN box shows ******** under pwd where a password is hidden, but the ; that ended it is gone, "
         "and the text after the stars would become part of that password. Please put back the ; after the "
         "stars, or type the whole password in place of them."},
    };
    for (const auto& m : messages) {
        EXPECT_EQ(veltro::TypedRefusalMessage(m.refused, QString::fromUtf8(m.box)),
                  QString::fromUtf8(m.says));
    }
}

// Where the box tells what each character was left as: stars left of a mask cut into are refused and stars
// typed are characters of a new password; a byte-order mark the box does not show stays in front of what was
// kept of the text, never alone, nor in front of a text typed anew in full.
TEST(ShownDataSource, WhatEachCharacterWasLeftAsTellsStarsLeftAndTextTypedAnew) {
    using veltro::TypedRefusal;
    const struct {
        const char* dataSource;
        // The characters [at, at + size) of the text shown typed over with `typed`.
        qsizetype at;
        qsizetype size;
        const char* typed;
        std::optional<std::string> taken;
    } cases[] = {
        // The last four stars, or the first four, typed over: the rest of the mask is left.
        {"PWD=zz9;UID=admin", 8, 4, "x", std::nullopt},
        {"PWD=zz9;UID=admin", 4, 4, "x", std::nullopt},
        {"X.csv;PWD=zz9;UID=admin", 17, 1, "", std::nullopt},
        // The whole mask typed over with a password that holds stars, at its edges too.
        {"PWD=zz9;UID=admin", 4, 8, "*ab*", "PWD=*ab*;UID=admin"},
        {"PWD=zz9;UID=admin", 4, 8, "****x", "PWD=****x;UID=admin"},
        {"\xEF\xBB\xBFVeltroTest", 6, 4, "Prod", "\xEF\xBB\xBFVeltroProd"},
        {"\xEF\xBB\xBFVeltroTest", 0, 10, "", ""},
        {"\xEF\xBB\xBFVeltroTest", 0, 10, "VeltroProd", "VeltroProd"},
        {"\xEF\xBB\xBFVeltroTest", 0, 10, "VeltroTest", "VeltroTest"},
        {"\xEF\xBB\xBFVeltroTest", 0, 0, "", "\xEF\xBB\xBFVeltroTest"},
        {"\xEF\xBB\xBF/data/2025/x.csv", 0, 16, "/data/2026/y.csv", "/data/2026/y.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dataSource) + " typed over from " + std::to_string(c.at) + " with " +
                     c.typed);
        for (const bool path : {false, true}) {
            const ShownDataSource box =
                path ? ShownDataSource::Path(c.dataSource) : ShownDataSource::Masked(c.dataSource, "");
            QString now = box.Text();
            std::vector<qsizetype> origins(static_cast<size_t>(now.size()));
            std::iota(origins.begin(), origins.end(), 0);
            const QString typed = QString::fromUtf8(c.typed);
            now.replace(c.at, c.size, typed);
            origins.erase(origins.begin() + c.at, origins.begin() + c.at + c.size);
            origins.insert(origins.begin() + c.at, static_cast<size_t>(typed.size()), -1);
            veltro::TypedRefused refused;
            EXPECT_EQ(box.OfTyped(now, &refused, &origins), c.taken)
                << (path ? "path box" : "data source box");
            if (!c.taken) {
                EXPECT_EQ(RefusalName(refused.why), RefusalName(TypedRefusal::MaskCutInto));
            }
        }
    }
}

// A password key's value of stars alone stands for the password the box hid only where it is the whole mask:
// any other is refused, whether the box tells what each character was left as or not, so that no password
// becomes stars. A new password may hold stars beside other characters. A text typed anew in full is stored
// in UTF-8, whatever the encoding of the text it replaced; one that keeps a character shown stays in that
// text's encoding.
TEST(ShownDataSource, NoValueOfStarsAloneButTheWholeMaskIsTakenAndATextTypedAnewIsStoredInUtf8) {
    using veltro::TypedRefusal;
    constexpr qsizetype kAll = -1;
    const struct {
        // The box: a data source's (false) or a path's, and the settings' password it masks.
        bool path;
        const char* dataSource;
        const char* password;
        // The characters [at, at + size) of the text shown typed over with `typed` (kAll: the whole text).
        qsizetype at;
        qsizetype size;
        const char* typed;
        std::optional<std::string> taken;
        TypedRefusal why = TypedRefusal::MaskCutInto;
    } cases[] = {
        {false, "vt;PWD=zz9", "", 0, kAll, "vt;PWD=*******", std::nullopt},
        {false, "vt;PWD=zz9", "", 0, kAll, "vt;PWD=****", std::nullopt},
        {false, "vt;PWD=zz9", "", 0, kAll, "vt;PWD=*********", std::nullopt, TypedRefusal::ValueChanged},
        {false, "vt;PWD=zz9", "", 0, kAll, "vt;PWD=****x****", std::nullopt},
        {false, "vt;PWD=zz9", "", 0, kAll, "vt;PWD=********", "vt;PWD=zz9"},
        {false, "vt;PWD=zz9", "", 0, kAll, "vt;PWD=ab*cd", "vt;PWD=ab*cd"},
        {false, "vt;PWD=zz9", "", 7, 8, "****", std::nullopt},
        // The first four stars deleted; one star deleted; the password of the settings cut into.
        {false, "DSN=vt;UID=admin;PWD=Qk-771;DATABASE=reg", "", 21, 4, "", std::nullopt},
        {false, "DSN=vt;UID=admin;PWD=Qk-771;DATABASE=reg", "", 25, 1, "", std::nullopt},
        {false, "DSN=srv-Pw-zz9", "Pw-zz9", 8, 3, "", std::nullopt},
        {true, "/d/f.csv;PWD=zz9", "", 13, 4, "", std::nullopt},
        {true, "/d/f.csv;PWD=zz9", "", 0, kAll, "/d/f.csv;PWD=****", std::nullopt},
        // A whole mask shown within a value, left as the key's whole value: the blank after it made ';', or
        // what followed it deleted.
        {false, "DSN=vt;PWD={Qk;77} UID=admin", "", 19, 1, ";", "DSN=vt;PWD={Qk;77};UID=admin"},
        {false, "DSN=vt;PWD={Qk;77} UID=admin", "", 19, 10, "", "DSN=vt;PWD={Qk;77}"},
        {true, "/d/f.csv;PWD={Qk;77} X=1", "", 21, 1, ";", "/d/f.csv;PWD={Qk;77};X=1"},
        {false, "DSN=vt;PWD={Qk;77} UID=admin", "", 18, 2, ";", std::nullopt},
        // Where no mask was shown, stars alone are no password either.
        {false, "vt", "", 2, 0, ";PWD=****", std::nullopt, TypedRefusal::MaskStandsForNothing},
        // Text shown in the clear taken into a password typed before it, the ';' shown before it still there
        // (within a brace typed, or before the password): no ';' to put back.
        {false, "DSN=vt;UID=u", "", 7, 0, "PWD={x;", std::nullopt, TypedRefusal::ClearTextJoined},
        {false, "DSN=vt;UID=u", "", 7, 0, "PWD=x ", std::nullopt, TypedRefusal::ClearTextJoined},
        // A text typed anew in full, and one that keeps a character shown.
        {false,
         "Montr\xE9"
         "al",
         "", 0, kAll, "Gy\u0151r", "Gy\xC5\x91r"},
        {false,
         "Montr\xE9"
         "al",
         "", 0, kAll,
         "DRIVER=SQLite3;DATABASE=/data/Qu\u00E9"
         "bec.db",
         "DRIVER=SQLite3;DATABASE=/data/Qu\xC3\xA9"
         "bec.db"},
        {false,
         "Montr\xE9"
         "al",
         "", 8, 0, "2",
         "Montr\xE9"
         "al2"},
        {false,
         "Montr\xE9"
         "al",
         "", 0, kAll,
         "Montr\u00E9"
         "al",
         "Montr\xE9"
         "al"},
        {true,
         "/data/Montr\xE9"
         "al.csv",
         "", 0, kAll,
         "/data/Qu\u00E9"
         "bec.csv",
         "/data/Qu\xC3\xA9"
         "bec.csv"},
        {false,
         "DSN=Montr\xE9"
         "al;PWD=p\xE4ss",
         "", 0, kAll, "DSN=Gy\u0151r;PWD=********", "DSN=Gy\xC5\x91r;PWD=p\xE4ss"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dataSource) + " typed over from " + std::to_string(c.at) + " with " +
                     c.typed);
        const ShownDataSource box =
            c.path ? ShownDataSource::Path(c.dataSource) : ShownDataSource::Masked(c.dataSource, c.password);
        QString now = box.Text();
        const qsizetype size = c.size == kAll ? now.size() : c.size;
        std::vector<qsizetype> origins(static_cast<size_t>(now.size()));
        std::iota(origins.begin(), origins.end(), 0);
        const QString typed = QString::fromUtf8(c.typed);
        now.replace(c.at, size, typed);
        origins.erase(origins.begin() + c.at, origins.begin() + c.at + size);
        origins.insert(origins.begin() + c.at, static_cast<size_t>(typed.size()), -1);
        veltro::TypedRefused refused;
        EXPECT_EQ(box.OfTyped(now, &refused, &origins), c.taken);
        if (!c.taken) {
            EXPECT_EQ(RefusalName(refused.why), RefusalName(c.why));
            // Without what the box tells of its edits, refused all the same: these rows keep no stars the
            // record would tell as a mask (the record takes some texts the reading without it refuses).
            EXPECT_EQ(box.OfTyped(now), std::nullopt);
        }
    }
}

// Each mask stands for the password it was shown as: where the box tells what each character was left as,
// stars left of one mask (left, or moved by the box's own cut and paste) are that mask wherever they now
// stand, under a key of the name and place it was shown under, and refused under a password key of another
// name, as is the settings' password shown within a value. Stars it cannot tell stand for the mask shown in
// their place only where no mask of another password (an empty one too, of any key) is gone. Never another
// key's password under a key, nor one whose mask was deleted; a refusal names the key, and which of those of
// its name.
TEST(ShownDataSource, EachMaskStandsForThePasswordItWasShownFor) {
    using veltro::TypedRefusal;
    using veltro::TypedRefused;
    // The `nth` occurrence of `find` in the text (its end where `find` is null) replaced by `with`, typed;
    // or cut by the box, or copied, and pasted after the `withNth` occurrence of `with` in what is left (at
    // the end where `with` is null), or over it, keeping what each character was left as.
    enum class Put { Typed, After, Over, CopyAfter, CopyOver };
    struct Step {
        const char* find;
        int nth;
        const char* with;
        Put put = Put::Typed;
        int withNth = 0;
    };
    struct Outcome {
        std::optional<std::string> taken;
        TypedRefusal why = TypedRefusal::MaskStandsForNothing;
        const char* named = "";
        size_t rank = 0;
        const char* where = nullptr;
        size_t whereRank = 0;
        bool after = false;
    };
    const auto refused = [](TypedRefusal why, const char* named = "", size_t rank = 0,
                            const char* where = nullptr, size_t whereRank = 0) {
        return Outcome{std::nullopt, why, named, rank, where, whereRank};
    };
    // Stars that stand within the value of `key`, or after it.
    const auto stands = [](TypedRefusal why, const char* key, size_t rank = 0, bool after = false) {
        return Outcome{std::nullopt, why, "", 0, key, rank, after};
    };
    const Outcome notTold = refused(TypedRefusal::MaskRemoved, "PWD");
    // The same where the box shows more than one PWD: the first, the second.
    const Outcome first = refused(TypedRefusal::MaskRemoved, "PWD", 1);
    const Outcome second = refused(TypedRefusal::MaskRemoved, "PWD", 2);
    const struct {
        bool path;
        const char* dataSource;
        std::vector<Step> steps;
        // Read with what the box tells of each character, and without.
        Outcome told;
        Outcome untold;
    } cases[] = {
        // A mask shown within a value, the blank after it made ';': beside another key of its name.
        {false,
         "DSN=vt;PWD={Qk;77} UID=admin;PWD=zz9",
         {{" UID", 0, ";UID"}, {"********", 1, "new1"}},
         {"DSN=vt;PWD={Qk;77};UID=admin;PWD=new1"},
         first},
        {false,
         "DSN=vt;PWD={Qk;77} UID=admin;PWD=zz9",
         {{" UID", 0, ";UID"}},
         {"DSN=vt;PWD={Qk;77};UID=admin;PWD=zz9"},
         {"DSN=vt;PWD={Qk;77};UID=admin;PWD=zz9"}},
        {false, "PWD={a}x;PWD=b", {{"x;", 0, ";"}, {"********", 1, "c"}}, {"PWD={a};PWD=c"}, first},
        {false,
         "PWD={a;b} X=1;PWD={c;d};Y=2",
         {{" X", 0, ";X"}},
         {"PWD={a;b};X=1;PWD={c;d};Y=2"},
         {"PWD={a;b};X=1;PWD={c;d};Y=2"}},
        {true,
         "/d/f.csv;PWD={Qk;77} X=1;PWD=zz9",
         {{" X", 0, ";X"}, {"********", 1, "new1"}},
         {"/d/f.csv;PWD={Qk;77};X=1;PWD=new1"},
         first},
        // Stars typed where PWD's mask was deleted and another key's is gone (without the origins, the
        // text of PASSWORD's value deleted, which they no longer take); PWD's own put back.
        {false,
         "DSN=vt;PWD={Qk;77} UID=admin;PASSWORD={Zz;88} X=1",
         {{" UID", 0, ";UID"},
          {" X", 0, ";X"},
          {"********", 0, ""},
          {"********", 0, ""},
          {"PWD=;", 0, "PWD=********;"}},
         notTold,
         notTold},
        // ... moved there by the box: its own stars, under another key.
        {false,
         "DSN=vt;PWD={Qk;77} UID=admin;PASSWORD={Zz;88} X=1",
         {{" UID", 0, ";UID"}, {" X", 0, ";X"}, {"********", 0, ""}, {"********", 0, "PWD=", Put::After}},
         refused(TypedRefusal::MaskUnderAnotherKey, "PWD", 0, "PASSWORD"),
         notTold},
        {false,
         "DSN=vt;PWD={Qk;77} UID=admin;PASSWORD={Zz;88} X=1",
         {{" UID", 0, ";UID"}, {" X", 0, ";X"}},
         {"DSN=vt;PWD={Qk;77};UID=admin;PASSWORD={Zz;88};X=1"},
         {"DSN=vt;PWD={Qk;77};UID=admin;PASSWORD={Zz;88};X=1"}},
        {false,
         "DSN=vt;PWD={Qk;77} UID=admin;PASSWORD={Zz;88} X=1",
         {{" UID", 0, ";UID"}, {" X", 0, ";X"}, {"********", 0, ""}, {"PWD=;", 0, "PWD=********;"}},
         {"DSN=vt;PWD={Qk;77};UID=admin;PASSWORD={Zz;88};X=1"},
         {"DSN=vt;PWD={Qk;77};UID=admin;PASSWORD={Zz;88};X=1"}},
        // One of two masks of a key typed over, what followed the other deleted.
        {false,
         "DSN=vt;PWD=a1;PWD={b2}x",
         {{"********", 0, "n0"}, {"x", 0, ""}},
         {"DSN=vt;PWD=n0;PWD={b2}"},
         second},
        {false, "DSN=vt;PWD=a1;PWD=b2", {{"********", 0, "n0"}}, {"DSN=vt;PWD=n0;PWD=b2"}, second},
        // A key renamed to the name of another whose mask went; a mask typed beside; attributes moved.
        {false,
         "DSN=vt;PWD=a1;PASSWORD=b2",
         {{";PWD=********", 0, ""}, {"PASSWORD", 0, "PWD"}},
         refused(TypedRefusal::MaskUnderAnotherKey, "PWD", 0, "PASSWORD"),
         notTold},
        {false,
         "DSN=vt;PWD=a1;PWD={b2}x",
         {{"PWD", 1, "PASSWORD"}},
         refused(TypedRefusal::MaskUnderAnotherKey, "PASSWORD", 0, "PWD", 2),
         refused(TypedRefusal::ValueChanged, "PASSWORD")},
        {false,
         "DSN=vt;PWD=a1;PWD={b2} UID=u",
         {{"PWD", 1, "PASSWORD"}},
         refused(TypedRefusal::MaskUnderAnotherKey, "PASSWORD", 0, "PWD", 2),
         refused(TypedRefusal::ClearTextJoined)},
        // An empty password's mask counts as any other.
        {false, "DSN=vt;PWD=a1;PWD=", {{";PWD=********", 0, ""}}, {"DSN=vt;PWD="}, notTold},
        {false,
         "DSN=vt;PWD=a1;PWD=",
         {{";PWD=********", 0, ""}, {"********", 0, "********"}},
         notTold,
         notTold},
        {false,
         "DSN=vt;PWD=a1;PWD=",
         {{";PWD=********", 0, ""}, {"********", 0, "vt;PWD=", Put::After}},
         {"DSN=vt;PWD="},
         notTold},
        {false,
         "DSN=vt;PWD=;PWD=b2",
         {{";PWD=********", 1, ""}, {"********", 0, "********"}},
         notTold,
         notTold},
        // Masks moved across each other by the box, put back, or typed over.
        {false,
         "DSN=vt;pwd=a1;PWD=b2",
         {{"********", 0, "vt;pwd=", Put::After}, {";PWD=********", 0, "vt", Put::After}},
         {"DSN=vt;PWD=b2;pwd=a1"},
         {"DSN=vt;PWD=a1;pwd=b2"}},
        {false,
         "DSN=vt;pwd=a1;PWD=b2",
         {{";PWD=********", 0, "vt", Put::After}},
         {"DSN=vt;PWD=b2;pwd=a1"},
         {"DSN=vt;PWD=a1;pwd=b2"}},
        {false,
         "DSN=vt;PWD=a1;UID=u;PWD=b2",
         {{";PWD=********", 0, nullptr, Put::After}},
         {"DSN=vt;UID=u;PWD=b2;PWD=a1"},
         {"DSN=vt;UID=u;PWD=a1;PWD=b2"}},
        {false,
         "DSN=vt;PWD=a1;PWD={b2}x",
         {{"x", 0, ";x"}, {"********", 0, "vt;PWD=", Put::After}, {";PWD=********", 1, "vt", Put::After}},
         {"DSN=vt;PWD={b2};PWD=a1;x"},
         {"DSN=vt;PWD=a1;PWD={b2};x"}},
        {false,
         "DSN=vt;PWD=a1;PWD={b2}x",
         {{"********", 1, "PWD=********;PWD=", Put::After}, {"********", 0, "n0"}},
         {"DSN=vt;PWD=n0;PWD={b2}x"},
         second},
        {false,
         "DSN=vt;PWD=a1;PWD=b2",
         {{"********", 0, "n0"}, {"********", 0, "********"}},
         refused(TypedRefusal::MaskRemoved, "PWD", 2),
         refused(TypedRefusal::MaskRemoved, "PWD", 2)},
        // A password's mask moved by the box into the value of another key, or of the data source name.
        {false,
         "DSN=vt;PWD=a1;UID=u",
         {{"********", 0, "u", Put::Over}},
         refused(TypedRefusal::MaskOutsideItsKey, "PWD", 0, "PWD"),
         stands(TypedRefusal::MaskStandsForNothing, "UID")},
        {false,
         "vt;PWD=a1;PWD=b2",
         {{"********", 1, "vt", Put::After}},
         refused(TypedRefusal::MaskOutsideItsKey, "PWD", 2, "PWD", 2),
         first},
        // The settings' password (reg) shown within a value, moved by the box over a password's mask.
        {false,
         "DSN=vt;UID=reg;PWD=a1",
         {{"********", 0, "********", Put::Over}},
         refused(TypedRefusal::LogonPasswordUnderKey, "PWD", 0, "UID"),
         {"DSN=vt;UID=;PWD=a1"}},
        {false,
         "DSN=vt;DBQ=reg-reg;PWD={a1}x",
         {{"********", 0, "PWD=", Put::After}, {"********", 2, ""}},
         refused(TypedRefusal::LogonPasswordUnderKey, "PWD", 0, "DBQ"),
         refused(TypedRefusal::PasswordWithinValueMoved, "DBQ")},
        {false,
         "DSN=vt;PWD=a1;PWD=b2",
         {{"********", 0, ""}, {nullptr, 0, ";PWD=********"}},
         refused(TypedRefusal::MaskStandsForNothing, "PWD", 3),
         second},
        {false,
         "DSN=vt;PWD={a1}x;PWD={b2}x",
         {{"********", 0, ""}, {";PWD=x", 0, ""}, {nullptr, 0, ";PWD=x"}},
         {"DSN=vt;PWD={b2}x;PWD=x"},
         first},
        // The settings' password (reg) within values: one of two attributes of a key typed over, the key of
        // one renamed.
        {false,
         "Server=db;Database=reg;Database=regreg",
         {{"********", 0, "x"}},
         {"Server=db;Database=x;Database=regreg"},
         {"Server=db;Database=x;Database=regreg"}},
        {false,
         "DSN=vt;UID=u;DESCRIPTION=reg",
         {{"DESCRIPTION", 0, "Server"}},
         refused(TypedRefusal::PasswordWithinValueMoved, "DESCRIPTION", 0, "Server"),
         refused(TypedRefusal::PasswordWithinValueMoved, "DESCRIPTION", 0, "Server")},
        {false,
         "DSN=vt;UID=u;DESCRIPTION=reg",
         {{"DESCRIPTION", 0, "PWD"}},
         refused(TypedRefusal::LogonPasswordUnderKey, "PWD", 0, "DESCRIPTION"),
         refused(TypedRefusal::MaskStandsForNothing, "PWD")},
        // A text that reads as shown with masks the box moved: read as any other, where the box tells them.
        // Without what it tells, the masks stand for those shown in their places.
        {false,
         "DSN=vt;PWD=a1;PWD=b2",
         {{";PWD=********", 1, "vt", Put::After}},
         {"DSN=vt;PWD=b2;PWD=a1"},
         {"DSN=vt;PWD=a1;PWD=b2"}},
        {true,
         "/d/f.csv;PWD=a1;PWD=b2",
         {{";PWD=********", 0, nullptr, Put::After}},
         {"/d/f.csv;PWD=b2;PWD=a1"},
         {"/d/f.csv;PWD=a1;PWD=b2"}},
        {false,
         "DSN=vt;PWD=a1;PWD=",
         {{";PWD=********", 0, ""}, {nullptr, 0, ";PWD=********"}},
         refused(TypedRefusal::MaskStandsForNothing, "PWD", 2),
         {"DSN=vt;PWD=a1;PWD="}},
        {true,
         "/d/f.csv;PWD=a1;PWD=",
         {{";PWD=********", 0, ""}, {nullptr, 0, ";PWD=********"}},
         refused(TypedRefusal::MaskStandsForNothing, "PWD", 2),
         {"/d/f.csv;PWD=a1;PWD="}},
        {false, "DSN=vt;PWD=a1;PWD=b2", {{";PWD=********", 0, ""}}, {"DSN=vt;PWD=b2"}, notTold},
        {true, "/d/f.csv;PWD=a1;PWD=b2", {{";PWD=********", 0, ""}}, {"/d/f.csv;PWD=b2"}, notTold},
        {false,
         "DSN=vt;PWD=a1;PWD=b2",
         {{"DSN=vt;PWD=********;PWD=********", 0, "DSN=vt;PWD=********;PWD=********"}},
         {"DSN=vt;PWD=a1;PWD=b2"},
         {"DSN=vt;PWD=a1;PWD=b2"}},
        {false,
         "DSN=vt;PWD=a1;PWD=b2",
         {{";PWD=********", 0, ";PWD=********"}},
         {"DSN=vt;PWD=a1;PWD=b2"},
         {"DSN=vt;PWD=a1;PWD=b2"}},
        // ... masks swapped between keys of other names.
        {false,
         "DSN=vt;PWD=a1;PASSWORD=b2",
         {{"********", 1, "PWD=", Put::After}, {"********", 1, "PASSWORD=", Put::After}},
         refused(TypedRefusal::MaskUnderAnotherKey, "PWD", 0, "PASSWORD"),
         {"DSN=vt;PWD=a1;PASSWORD=b2"}},
        {false,
         "DSN=vt;UID=reg;PWD=a1",
         {{"********", 1, "UID=", Put::After}, {"********", 1, "PWD=", Put::After}},
         refused(TypedRefusal::MaskOutsideItsKey, "PWD", 0, "PWD"),
         {"DSN=vt;UID=reg;PWD=a1"}},
        // A mask the box copied is that mask wherever it is pasted: never the password of the mask it
        // replaced, nor one whose mask was deleted.
        {false,
         "DSN=vt;pwd=a1;PWD=b2",
         {{"********", 1, ""}, {"********", 0, "PWD=", Put::CopyAfter}},
         {"DSN=vt;pwd=a1;PWD=a1"},
         {"DSN=vt;pwd=a1;PWD=b2"}},
        {false,
         "DSN=vt;pwd=a1;PWD=b2",
         {{"********", 0, "********", Put::CopyOver, 1}},
         {"DSN=vt;pwd=a1;PWD=a1"},
         {"DSN=vt;pwd=a1;PWD=b2"}},
        {false,
         "DSN=vt;pwd=a1;PWD=b2",
         {{"********", 1, ""}, {"********", 0, "PWD=", Put::After}},
         {"DSN=vt;pwd=;PWD=a1"},
         refused(TypedRefusal::MaskRemoved, "PWD", 2)},
        {false,
         "DSN=vt;pwd=a1;PWD=b2",
         {{nullptr, 0, ";PWD="}, {"********", 1, nullptr, Put::CopyAfter}, {";pwd=********", 0, ""}},
         {"DSN=vt;PWD=b2;PWD=b2"},
         {"DSN=vt;PWD=a1;PWD=b2"}},
        {false,
         "DSN=vt;PWD=a1;UID=u;PWD=b2",
         {{";PWD=********", 1, ""}, {";PWD=********", 0, nullptr, Put::CopyAfter}},
         {"DSN=vt;PWD=a1;UID=u;PWD=a1"},
         {"DSN=vt;PWD=a1;UID=u;PWD=b2"}},
        {true,
         "/d/f.csv;PWD=a1;UID=u;PWD=b2",
         {{";PWD=********", 1, ""}, {";PWD=********", 0, nullptr, Put::CopyAfter}},
         {"/d/f.csv;PWD=a1;UID=u;PWD=a1"},
         {"/d/f.csv;PWD=a1;UID=u;PWD=b2"}},
        {false,
         "DSN=vt;PWD=a1;PWD=",
         {{"********", 0, "********", Put::CopyOver, 1}, {";PWD=********", 0, ""}},
         {"DSN=vt;PWD=a1"},
         notTold},
        // Stars typed over masks in keys the box moved stand in the places of the keys they were shown in.
        {false,
         "DSN=vt;pwd=a1;PWD=b2",
         {{";PWD=********", 0, "vt", Put::After}, {"********", 0, "********"}, {"********", 1, "********"}},
         {"DSN=vt;PWD=b2;pwd=a1"},
         {"DSN=vt;PWD=a1;pwd=b2"}},
        {false,
         "DSN=vt;pwd={a1}x;PWD={b2}x",
         {{";PWD=********x", 0, "vt", Put::After}, {"********", 0, "********"}, {"********", 1, "********"}},
         {"DSN=vt;PWD={b2}x;pwd={a1}x"},
         {"DSN=vt;PWD={a1}x;pwd={b2}x"}},
        // A mask moved within its own value, beside the text typed after it: named by its key.
        {false,
         "DSN=vt;PWD={a1}x;PWD={b2}x;PWD={c3}x",
         {{"********", 0, "x", Put::After}},
         stands(TypedRefusal::ValueChanged, "PWD", 1),
         stands(TypedRefusal::ValueChanged, "PWD", 1)},
    };
    for (const auto& c : cases) {
        const ShownDataSource box =
            c.path ? ShownDataSource::Path(c.dataSource) : ShownDataSource::Masked(c.dataSource, "reg");
        QString now = box.Text();
        std::vector<qsizetype> origins(static_cast<size_t>(now.size()));
        std::iota(origins.begin(), origins.end(), 0);
        for (const Step& step : c.steps) {
            const QString find = step.find ? QString::fromUtf8(step.find) : QString();
            qsizetype at = step.find ? now.indexOf(find) : now.size();
            for (int k = 0; k < step.nth && at >= 0; ++k) {
                at = now.indexOf(find, at + find.size());
            }
            ASSERT_GE(at, 0) << c.dataSource << ": " << step.find;
            const QString with = QString::fromUtf8(step.with);
            if (step.put == Put::Typed) {
                now.replace(at, find.size(), with);
                origins.erase(origins.begin() + at, origins.begin() + at + find.size());
                origins.insert(origins.begin() + at, static_cast<size_t>(with.size()), -1);
                continue;
            }
            const std::vector<qsizetype> cut(origins.begin() + at, origins.begin() + at + find.size());
            const bool copy = step.put == Put::CopyAfter || step.put == Put::CopyOver;
            if (!copy) {
                now.remove(at, find.size());
                origins.erase(origins.begin() + at, origins.begin() + at + find.size());
            }
            qsizetype to = step.with ? now.indexOf(with) : now.size();
            for (int k = 0; k < step.withNth && to >= 0; ++k) {
                to = now.indexOf(with, to + with.size());
            }
            ASSERT_GE(to, 0) << c.dataSource << ": " << step.with;
            if (step.put == Put::Over || step.put == Put::CopyOver) {
                now.remove(to, with.size());
                origins.erase(origins.begin() + to, origins.begin() + to + with.size());
            } else if (step.with) {
                to += with.size();
            }
            now.insert(to, find);
            origins.insert(origins.begin() + to, cut.begin(), cut.end());
        }
        for (const bool told : {true, false}) {
            SCOPED_TRACE(std::string(c.dataSource) + " edited to " + now.toStdString() +
                         (told ? ", each character told" : ", nothing told"));
            const Outcome& expected = told ? c.told : c.untold;
            TypedRefused why;
            EXPECT_EQ(box.OfTyped(now, &why, told ? &origins : nullptr), expected.taken);
            if (!expected.taken) {
                EXPECT_EQ(RefusalName(why.why), RefusalName(expected.why));
                EXPECT_EQ(why.what, QString::fromUtf8(expected.named));
                EXPECT_EQ(why.whatRank, expected.rank);
                EXPECT_EQ(why.where, expected.where ? std::optional(QString::fromUtf8(expected.where))
                                                    : std::optional<QString>());
                EXPECT_EQ(why.whereRank, expected.whereRank);
                EXPECT_EQ(why.after, expected.after);
            }
        }
    }
}

// File 1 by one rule: password keys masked whatever the type, the settings' password elsewhere only for
// the database.
TEST(ShownDataSource, File1MasksThePasswordElsewhereOnlyForTheDatabase) {
    veltro::MatchSetting s;
    s.DataSource("/data/zz9/PWD=zz9.csv");
    s.Password("zz9");
    s.datatype(3);
    EXPECT_EQ(veltro::ShownFile1(s).Text(), QStringLiteral("/data/zz9/PWD=********"));
    s.datatype(4);
    EXPECT_EQ(veltro::ShownFile1(s).Text(), QStringLiteral("/data/********/PWD=********"));
}

} // namespace
