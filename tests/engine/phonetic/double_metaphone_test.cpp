#include "engine/phonetic/double_metaphone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

struct Keys {
    std::string primary;
    std::string alternate;
};

Keys KeysOf(std::string_view name) {
    std::vector<std::string> keys{"kept"};
    DoubleMetaphone(name, keys);
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], "kept");
    return {keys[1], keys[2]};
}

struct Case {
    const char* name;
    const char* primary;
    const char* alternate;
};

void ExpectKeys(const Case& c) {
    const Keys keys = KeysOf(c.name);
    EXPECT_EQ(keys.primary, c.primary) << c.name;
    EXPECT_EQ(keys.alternate, c.alternate) << c.name;
}

TEST(DoubleMetaphoneTest, KeysOfTheDocumentedNames) {
    const Case cases[] = {
        {"smith", "SM0", "XMT"},
        {"XAVIER", "SF", "SFR"},
        {"JOSE", "HS", "HS"},
        {"WASHINGTON", "AXNKTN", "FXNKTN"}, // not cut to four characters
        {"MARY ANN", "MRNN", "MRNN"},       // the blank coded N
        {"", "", ""},
    };
    for (const Case& c : cases) {
        ExpectKeys(c);
    }
}

TEST(DoubleMetaphoneTest, KeysByRuleGroup) {
    const Case cases[] = {
        // Skipped initial pairs, initial X, vowels only at the start.
        {"KNUTH", "N0", "NT"},
        {"GNAGY", "NK", "NJ"},
        {"PSALTER", "SLTR", "SLTR"},
        {"WRIGHT", "RT", "RT"},
        {"XIMENEZ", "SMNS", "SMNS"},
        {"ALLEN", "ALN", "ALN"},
        {"EDWARDS", "ATRTS", "ATRTS"},
        {"AUBREY", "APR", "APR"},
        {"YOUNG", "ANK", "ANK"},
        // C and CH: Germanic ACH, CAESAR, CHIA, CHAE, Greek and Germanic CH, MC.
        {"BACHER", "PKR", "PKR"},
        {"MACHER", "MKR", "MKR"},
        {"CAESAR", "SSR", "SSR"},
        {"CHIANTI", "KNT", "KNT"},
        {"MICHAEL", "MKL", "MXL"},
        {"CHRISTOPHER", "KRSTFR", "KRSTFR"},
        {"CHORUS", "KRS", "KRS"},
        {"CHARACTER", "KRKTR", "KRKTR"},
        {"ORCHESTRA", "ARKSTR", "ARKSTR"},
        {"ARCHITECT", "ARKTKT", "ARKTKT"},
        {"CHURCH", "XRX", "XRK"},
        {"MCHUGH", "MK", "MK"},
        {"WACHTLER", "AKTLR", "FKTLR"},
        {"ECHOLS", "AXLS", "AKLS"}, // a vowel before CH gives K only before one of L R N M B H F V W
        {"SCHNEIDER", "XNTR", "SNTR"},
        // C: CZ, CIA, double C (the C of MC swallows the next C), CK, CI and CE, MAC before a blank.
        {"CZERNY", "SRN", "XRN"},
        {"FOCACCIA", "FKX", "FKX"},
        {"BELLOCCHIO", "PLX", "PLX"},
        {"BACCHUS", "PKS", "PKS"},
        {"ACCIDENT", "AKSTNT", "AKSTNT"},
        {"SUCCEED", "SKST", "SKST"},
        {"MCCLELLAN", "MKLLN", "MKLLN"},
        {"MCCARTHY", "MKR0", "MKRT"},
        {"CIOFFI", "SF", "XF"},
        {"CIANCI", "SNS", "XNS"},
        {"CELINE", "SLN", "SLN"},
        {"MAC CAFFREY", "MKFR", "MKFR"},
        {"MAC GREGOR", "MKRKR", "MKRKR"},
        // D and G: DG, GH, GN, GLI, soft and hard G.
        {"EDGE", "AJ", "AJ"},
        {"EDGAR", "ATKR", "ATKR"},
        {"BRADDOCK", "PRTK", "PRTK"},
        {"GHISLANE", "JLN", "JLN"},
        {"GHIRADELLI", "JRTL", "JRTL"},
        {"HUGH", "H", "H"},
        {"BOUGH", "P", "P"},
        {"BROUGHTON", "PRTN", "PRTN"},
        {"MCLAUGHLIN", "MKLFLN", "MKLFLN"},
        {"TOUGH", "TF", "TF"},
        {"HIGHT", "HT", "HT"},
        {"AGNES", "AKNS", "ANS"},
        {"CAGNEY", "KKN", "KKN"},
        {"TAGLIARO", "TKLR", "TLR"},
        {"GERALD", "KRLT", "JRLT"},
        {"GYLES", "KLS", "JLS"},
        {"MAGYAR", "MKR", "MJR"},
        {"DANGER", "TNJR", "TNKR"},
        {"BIAGGI", "PJ", "PK"},
        {"GETTY", "KT", "KT"},
        {"HAGGERTY", "HKRT", "HKRT"},
        // H, J, L, M, P, R: Spanish J and LL, silent B, French endings.
        {"HARRY", "HR", "HR"},
        {"JOHANN", "JHN", "AHN"},
        {"SAN JACINTO", "SNNHSNT", "SNNHSNT"},
        {"JANKELOWICZ", "JNKLTS", "ANKLFX"},
        {"BAJADOR", "PJTR", "PHTR"},
        {"RAJ", "RJ", "R"},
        {"HAJDU", "HJT", "HJT"},
        {"CABRILLO", "KPRL", "KPR"},
        {"GALLEGOS", "KLKS", "KKS"},
        {"DUMB", "TM", "TM"},
        {"THUMB", "0M", "TM"},
        {"CAMPBELL", "KMPL", "KMPL"},
        {"RASPBERRY", "RSPR", "RSPR"},
        {"PHILLIPS", "FLPS", "FLPS"},
        {"ROGIER", "RJ", "RJR"},
        {"HOCHMEIER", "HKMR", "HKMR"},
        // S and SCH: ISL, SUGAR, SH, SIA, SM, SN and SZ, Dutch and German SCH, French endings.
        {"CARLISLE", "KRLL", "KRLL"},
        {"SUGAR", "XKR", "SKR"},
        {"SHAW", "X", "XF"},
        {"FORSHEIM", "FRSM", "FRSM"},
        {"ANASTASIA", "ANSTS", "ANSTX"},
        {"SNIDER", "SNTR", "XNTR"},
        {"SZABO", "SP", "XP"},
        {"SCHOOLER", "SKLR", "SKLR"},
        {"SCHERMERHORN", "XRMRRN", "SKRMRRN"},
        {"SCHENKER", "XNKR", "SKNKR"},
        {"SCHMIDT", "XMT", "SMT"},
        {"SCIORTINO", "SRTN", "SRTN"},
        {"SCOTT", "SKT", "SKT"},
        {"RESNAIS", "RSN", "RSNS"},
        {"ARTOIS", "ART", "ARTS"},
        // T, W, X, Z: TION, TCH, TH, initial W, Slavic W, French X, ZH and Slavic Z.
        {"STATION", "STXN", "STXN"},
        {"PATCHETT", "PXT", "PXT"},
        {"THOMAS", "TMS", "TMS"},
        {"MATTHEWS", "M0S", "MTS"},
        {"VAN THOMAS", "FNNTMS", "FNNTMS"},
        {"WASSERMAN", "ASRMN", "FSRMN"},
        {"WHITE", "AT", "AT"},
        {"ARNOW", "ARN", "ARNF"},
        {"KOWALEWSKI", "KLSK", "KLFSK"},
        {"FILIPOWICZ", "FLPTS", "FLPFX"},
        {"HOROWITZ", "HRTS", "HRFX"},
        {"SCHWARZ", "XRS", "XFRTS"},
        {"BREAUX", "PR", "PR"},
        {"MAXWELL", "MKSL", "MKSL"},
        {"ZHAO", "J", "J"},
        {"MOZZARELLA", "MSRL", "MTSRL"},
        {"KUZMA", "KSM", "KTSM"},
        // Doubled letters and blanks.
        {"BOBBY", "PP", "PP"},
        {"JEFFREY", "JFR", "AFR"},
        {"MANNING", "MNNK", "MNNK"},
        {"QUINN", "KN", "KN"},
        {"LLOYD", "LT", "LT"},
        {"VON BRAUN", "FNNPRN", "FNNPRN"},
    };
    for (const Case& c : cases) {
        ExpectKeys(c);
    }
}

TEST(DoubleMetaphoneTest, CodesLowerCaseAndBytesBeyondAscii) {
    const Case cases[] = {
        {"schmidt", "XMT", "SMT"},   {"Fran\xC7OIS", "FRNS", "FRNSS"}, // byte 0xC7 is the C cedilla, coded S
        {"MU\xD1OZ", "MS", "MS"},                                      // N tilde has no rule of its own
        {"m\xFCller", "MLR", "MLR"}, {"O'BRIEN", "APRN", "APRN"},
    };
    for (const Case& c : cases) {
        ExpectKeys(c);
    }
}

TEST(DoubleMetaphoneTest, KeysStopAtThirtyTwoCharacters) {
    std::string name;
    for (int i = 0; i < 40; ++i) {
        name += "AX";
    }
    const Keys keys = KeysOf(name);
    std::string expected = "A";
    for (int i = 0; i < 16; ++i) {
        expected += "KS";
    }
    expected.resize(32);
    EXPECT_EQ(keys.primary, expected);
    EXPECT_EQ(keys.alternate, expected);

    // A key is cut on its own while the other grows on: after SCH every W adds F to the alternate key only.
    const Keys mixed = KeysOf("SCH" + std::string(40, 'W') + "ITZ");
    EXPECT_EQ(mixed.primary, "XTS");
    EXPECT_EQ(mixed.alternate, "X" + std::string(31, 'F'));
}

} // namespace
} // namespace corvane
