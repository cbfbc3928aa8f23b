/*
 * Saves the match settings as sections and keys of a configuration file and reads them back.
 * WriteConfigFile gathers the values in a ProfileDraft, which checks them against the reader's
 * sizes, and commits them at the end; a refused value travels in a RefusedValue that
 * UnsavedConfigText turns into a message. ReadConfigFile loads the file into a ConfigReader and
 * sets the properties in a fixed order, since the data types, the name source and the
 * Deduplicating flag decide which later keys are read. A number that does not convert ends the
 * reading through StopReading, and the settings keep what was set before it.
 */
#include "frontend/core/config_file.h"

#include "frontend/core/dialogs.h"
#include "frontend/core/profile_draft.h"
#include "frontend/core/text_helpers.h"
#include "platform/ini/profile.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"
#include "platform/text/vb_values.h"
#include "platform/text/writable_path.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace veltro {

namespace {

// Data source types as the settings number them. Types below kFixedWidth keep their file name
// under [NAACCR File].
constexpr std::int32_t kDatabase = 4;
constexpr std::int32_t kFixedWidth = 2;
constexpr std::int32_t kDelimited = 3;
constexpr std::int16_t kUserNameSource = 4;
// How a user's own name frequencies are stored: 1 has a single path in NamePath, 0 has separate
// paths for first and last names.
constexpr std::int16_t kOneNameFile = 1;
constexpr std::int16_t kTwoNameFiles = 0;

// Read sizes, the terminating zero included: a value comes back cut to one byte less, so the writer refuses
// a longer one.
constexpr std::uint32_t kListSize = 30000;
// With the terminating zero taken off, an ordinary value may have 2549 bytes and a long list
// 29999.
constexpr std::uint32_t kValueSize = 2550;

// The read size of a key: the item lists and column lists of the two files' field sections are long, every
// other value is short. [Client ID Fields] Data Items takes as much as its File 1 twin, and [Client Fields]
// SeqNums as much as the other lists of its section, so that long lists are not cut.
std::uint32_t ReadSize(std::string_view section, std::string_view key) {
    // Names are compared exactly, case included. [Fields] Data Items gets 30000, [Fields] User
    // Defined 2550, and a key of any other section, such as [Matching Fields], 2550 too. Writer
    // and reader both use this function, so a change here moves the limit for both.
    const bool fields = section == "Fields" || section == "Client Fields";
    return fields && key != "User Defined" ? kListSize : kValueSize;
}

// Values are written only when they read back exactly as written and whole.
constexpr ProfileDraft::Values kValues = ProfileDraft::Values::Exact;

// Tests for vb::kTrue itself: a nonzero flag with another value is saved as "No".
const char* FlagText(std::int16_t flag) {
    return flag == vb::kTrue ? "Yes" : "No";
}

std::string Number(long long n) {
    return std::to_string(n);
}

} // namespace

bool WriteConfigFile(const std::string& path, const MatchSetting& s, RefusedValue* refused) {
    // The draft starts empty and every key is new, so each write appends: the order of the writes below
    // gives the order of the file, and the one replacement (Deduplicating) keeps its place.
    // A value the reader would get back changed or cut is refused, like one holding a line break: a save
    // that reports success must read back as it was.
    ProfileDraft f(text::WritablePath(path), ProfileDraft::Start::Empty, kValues, ReadSize);
    // Decides whether the File 2 keys and the linkage options are written at all. The reader makes
    // the same choice from [General] Deduplicating.
    const bool linkage = s.deduplicating() == 0;

    f.Write("Data Type", "Data Source Type", Number(s.datatype()));
    f.Write("Client", "Data Source Type", Number(s.dataType0()));
    if (s.datatype() == kDatabase) {
        // The password stays in memory only; the logon dialog asks for it before every database run.
        f.Write("Tabard Database", "Data Source", s.DataSource());
        f.Write("Tabard Database", "User ID", s.UserID());
        f.Write("Tabard Database", "Table Name", s.tblName());
        f.Write("Tabard Database", "Subsetting", FlagText(s.subsetting()));
        // The date range is saved just for a subset; the reader skips both dates in the same way
        // when the flag is off.
        if (s.subsetting() == vb::kTrue) {
            f.Write("Tabard Database", "Low Dx date", s.dxdatefrom());
            f.Write("Tabard Database", "High Dx date", s.dxdateto());
        }
    } else {
        f.Write("Data Type", "Tabard Database", "No");
    }
    // The section that takes the file name depends on the type: 0 and 1 go to [NAACCR File], 3 to
    // the delimited section, 2 to [Fixed Width]. A database matches none of these branches, its
    // source being written above.
    if (s.datatype() < kFixedWidth) {
        f.Write("NAACCR File", "File Name", s.DataSource());
    } else if (s.datatype() == kDelimited) {
        f.Write("NAACCR Delimited File", "File Name", s.DataSource());
        f.Write("NAACCR Delimited File", "Delimiter", Number(s.delimiter()));
        // Saved for delimited files alone; for the other types the reader finds no key and sets
        // the start row to 1.
        f.Write("NAACCR Delimited File", "Start Row Number", Number(s.startrow()));
    } else if (s.datatype() == kFixedWidth) {
        f.Write("Fixed Width", "File Name", s.DataSource());
        f.Write("Fixed Width", "Record Layout File", s.recLayout());
    }

    f.Write("Fields", "Data Items", s.dataItems());
    f.Write("Fields", "SeqNums", s.fldSeqNums());
    f.Write("Fields", "User Defined", s.flduser());
    f.Write("Fields", "Field Start", s.fldbegin());
    f.Write("Fields", "Field Length", s.fldlens());

    f.Write("Link Process", "Cutoff Value", s.cutoffval());
    f.Write("Link Process", "Report File", s.reportName());
    f.Write("Link Process", "Compute Matching Probabilities", FlagText(s.compMprob()));
    f.Write("Link Process", "Use User Defined M_prob", FlagText(s.userM_prob()));

    f.Write("Blocking Fields", "Data Items", s.BlkDataItems());
    f.Write("Blocking Fields", "Phonetic System", s.Phonetic());
    f.Write("ID Fields", "Row Number", FlagText(s.RowNum()));
    f.Write("ID Fields", "Data Items", s.IDDataItems());

    f.Write("Matching Fields", "Data Items", s.MatchDataItems());
    f.Write("Matching Fields", "Partial Match", s.Pmatch());
    f.Write("Matching Fields", "Value Match", s.Vmatch());
    f.Write("Matching Fields", "Field Missing Values", s.MissingVals());
    f.Write("Matching Fields", "Partial Match Values", s.pmatchvals());
    f.Write("Matching Fields", "M Weights", s.Mweights());
    f.Write("Matching Fields", "U Weights", s.Uweights());
    f.Write("Matching Fields", "Group", s.GroupNum());

    // Written for both kinds of configuration, so that [General] gets its place in the file here;
    // a linkage replaces the value below.
    f.Write("General", "Deduplicating", "Yes");

    if (linkage) {
        f.Write("Link Process", "IncludeNonMatch", FlagText(s.IncludeNonMatch()));
        f.Write("Link Process", "IncludeAllpairs", FlagText(s.IncludeAllpairs()));
        f.Write("General", "Deduplicating", "No");

        f.Write("Client", "File Name", s.DataSource0());
        f.Write("Client", "Start Row Number", Number(s.startrow0()));
        f.Write("Client Blocking Fields", "Data Items", s.BlkDataItems0());
        f.Write("Client ID Fields", "Data Items", s.IDDataItems0());
        f.Write("Client Matching Fields", "Data Items", s.MatchDataItems0());
        f.Write("Client Matching Fields", "Field Missing Values", s.MissingVals0());
        f.Write("Client Fields", "Data Items", s.dataItems0());
        f.Write("Client Fields", "Field Length", s.fldlens0());
        f.Write("Client Fields", "Field Start", s.fldbegin0());

        f.Write("Link Process", "Name Frequency File", Number(s.namefreq()));
        // The name source and its paths are saved just for a user's own frequencies. With any
        // other source the reader stops at the same test and leaves these properties alone.
        if (s.namefreq() == kUserNameSource) {
            f.Write("Link Process", "NameSource", s.NameSource());
            f.Write("Link Process", "NameFileType", Number(s.nameFileType()));
            // A file type other than 1 or 0 is saved without a path.
            if (s.nameFileType() == kOneNameFile) {
                f.Write("Link Process", "NamePath", s.NamePath());
            } else if (s.nameFileType() == kTwoNameFiles) {
                f.Write("Link Process", "FirstNamePath", s.firstNamePath());
                f.Write("Link Process", "LastNamePath", s.lastNamePath());
            }
        }

        f.Write("Client ID Fields", "Row Number", FlagText(s.RowNum0()));

        // A delimited File 2 is described by its delimiter and column numbers, any other type by
        // its record layout file.
        if (s.dataType0() == kDelimited) {
            f.Write("Client", "Delimiter", Number(s.Delimiter0()));
            f.Write("Client Fields", "SeqNums", s.fldSeqNums0());
        } else {
            f.Write("Client", "Record Layout File", s.RecLayout0());
        }
    }
    // The results of the single writes are not looked at above; Commit tells whether the save as a
    // whole succeeded, and the draft remembers which key it refused.
    const bool saved = f.Commit();
    // Filled after a successful save as well, so callers should go by the return value and not by
    // whether `refused` was touched.
    if (refused) {
        *refused = {f.failedKey(), f.failedLongest(), f.refusalNote()};
    }
    return saved;
}

// Saves the program's current settings; gMatchSetting must be set, as it is dereferenced
// unchecked.
bool WriteConfigFile(const std::string& path, RefusedValue* refused) {
    return WriteConfigFile(path, *gMatchSetting, refused);
}

// Tests one value before a save, with the same exactness and the same read sizes as
// WriteConfigFile, so both judge a value alike. `refused` is written on refusal only and may be
// null.
bool StoresConfigValue(std::string_view section, std::string_view key, std::string_view value,
                       RefusedValue* refused) {
    std::uint32_t longest = 0;
    if (ProfileDraft::Takes(section, key, value, kValues, ReadSize, &longest)) {
        return true;
    }
    if (refused) {
        *refused = {ProfileDraft::KeyName(section, key), longest};
    }
    return false;
}

// Tells the cases apart by the fields: an empty key means that no value was refused and gives the
// empty text, a `longest` above 0 means the value was too long, and 0 means that its form would
// not read back unchanged.
std::string UnsavedValueText(const RefusedValue& refused) {
    if (refused.key.empty()) {
        return {};
    }
    if (refused.longest > 0) {
        return "The configuration was not saved: " + refused.key + " must be no longer than " +
               std::to_string(refused.longest) + " bytes.";
    }
    return "The configuration was not saved: " + refused.key +
           " must have no blanks or quotes around it and no line break.";
}

// A refused value explains the failure best, so it comes first; without one the file itself could
// not be saved, and the message names its path with the note from the draft.
std::string UnsavedConfigText(const std::string& path, const RefusedValue& refused) {
    const std::string why = UnsavedValueText(refused);
    return !why.empty() ? why
                        : "The configuration file " + path + " could not be saved" + refused.fileNote + ".";
}

namespace {

// Also handed to the profile as the default, so an absent key comes back as this very text.
constexpr std::string_view kNotAvailable = "Not Available";

// Thrown to end the reading at a number that does not convert.
struct StopReading {
    // Carries the finished result out of the nested read functions, none of which has to pass a
    // failure on.
    ConfigReadResult result;
};

// Reads the keys of one file, read once into memory (a file that cannot be read has no keys). A key whose
// value is exactly "Not Available" counts as absent.
class ConfigReader {
public:
    // `file` is the path that is opened; `storedPath` is kept for messages, which show the path as
    // the caller gave it.
    ConfigReader(std::string storedPath, const std::string& file) : storedPath_(std::move(storedPath)) {
        if (!profile_.Load(file)) {
            // Replaced by a new document, so that nothing of a failed load can be read.
            profile_ = ini::ProfileDocument();
        }
    }

    // An empty optional means that the key is absent and lets callers leave a property unchanged.
    // An empty value is a value: it is returned and overwrites the property.
    std::optional<std::string> Text(const char* section, const char* key) {
        std::string v = profile_.Get(section, key, kNotAvailable, ReadSize(section, key));
        if (v == kNotAvailable) {
            return std::nullopt;
        }
        return v;
    }

    // True (-1) for "YES" in any case, false (0) for anything else, the empty value included.
    std::optional<std::int16_t> Flag(const char* section, const char* key) {
        auto v = Text(section, key);
        if (!v) {
            return std::nullopt;
        }
        // vb::Flag turns the comparison into the -1 or 0 that the flag properties hold, so "Yes",
        // "yes" and "YES" all give -1 and "1" gives 0.
        return vb::Flag(vb::UCaseAscii(*v) == "YES");
    }

    // Converts the value with `convert` and hands it to `set`; a conversion or a setter that fails ends
    // the reading. Returns false when the key is absent.
    template <class Convert, class Set>
    bool Number(const char* section, const char* key, Convert convert, Set set) {
        auto v = Text(section, key);
        if (!v) {
            return false;
        }
        try {
            set(convert(*v));
        } catch (const vb::VbError& e) {
            // Keeps the raw text and the error number, so the message can quote the value and tell
            // a number out of range from a text that is no number.
            throw StopReading{Failure(section, key, *v, e.number())};
        }
        return true;
    }
    template <class Set> bool Int16(const char* section, const char* key, Set set) {
        auto toInt16 = [](std::string_view v) { return vb::CInt(v); };
        return Number(section, key, toInt16, set);
    }
    // For the properties of 32 bits, the data types and the delimiters; the others go through
    // Int16.
    template <class Set> bool Int32(const char* section, const char* key, Set set) {
        auto toInt32 = [](std::string_view v) { return vb::CLng(v); };
        return Number(section, key, toInt32, set);
    }

private:
    // Fills the single fields beside the message, so a caller can find the section, key and value
    // without taking the text apart.
    ConfigReadResult Failure(const char* section, const char* key, const std::string& value,
                             int error) const {
        ConfigReadResult r;
        r.status = ConfigReadResult::Status::BadNumber;
        r.section = section;
        r.key = key;
        r.value = value;
        r.error = error;
        r.message = "The configuration file " + storedPath_ + " cannot be opened: the value \"" + value +
                    "\" of \"" + key + "\" in [" + section + "] " +
                    (error == vb::kOverflow ? "is out of range." : "is not a number.");
        return r;
    }

    std::string storedPath_;
    ini::ProfileDocument profile_;
};

// A text key and the property it fills.
struct TextKey {
    const char* section;
    const char* key;
    // The parameter type selects the setter where a property's getter and setter share one name,
    // as in the tables below.
    void (MatchSetting::*set)(std::string);
};

// Takes the table by reference to let the compiler deduce its length. A key that is absent leaves
// its property as it was.
template <size_t N> void ReadTexts(ConfigReader& r, MatchSetting& s, const TextKey (&keys)[N]) {
    for (const TextKey& k : keys) {
        if (auto v = r.Text(k.section, k.key)) {
            (s.*k.set)(std::move(*v));
        }
    }
}

void ReadLinkageOptions(ConfigReader& r, MatchSetting& s) {
    if (auto v = r.Flag("Link Process", "IncludeNonMatch")) {
        s.IncludeNonMatch(*v);
    }
    if (auto v = r.Flag("Link Process", "IncludeAllpairs")) {
        s.IncludeAllpairs(*v);
    }
    r.Int16("Link Process", "Name Frequency File", [&](std::int16_t v) { s.namefreq(v); });
    // Tests the setting, not the key: when the key is absent, the value the settings already held
    // decides whether the name keys are read. The file type below works the same way.
    if (s.namefreq() != kUserNameSource) {
        return;
    }
    if (auto v = r.Text("Link Process", "NameSource")) {
        s.NameSource(std::move(*v));
    }
    r.Int16("Link Process", "NameFileType", [&](std::int16_t v) { s.nameFileType(v); });
    if (s.nameFileType() == kOneNameFile) {
        if (auto v = r.Text("Link Process", "NamePath")) {
            s.NamePath(std::move(*v));
        }
    } else if (s.nameFileType() == kTwoNameFiles) {
        if (auto v = r.Text("Link Process", "FirstNamePath")) {
            s.firstNamePath(std::move(*v));
        }
        if (auto v = r.Text("Link Process", "LastNamePath")) {
            s.lastNamePath(std::move(*v));
        }
    }
}

// The keys read for every configuration, from the data-source types on.
void ReadCommonKeys(ConfigReader& r, MatchSetting& s) {
    // Both types come first because the branches below, and ReadClientKeys after them, test the
    // properties set here.
    r.Int32("Data Type", "Data Source Type", [&](std::int32_t v) { s.datatype(v); });
    r.Int32("Client", "Data Source Type", [&](std::int32_t v) { s.dataType0(v); });
    if (s.datatype() == kDatabase) {
        // An absent key sets this flag to false, whereas the other flags in this function keep
        // their earlier value when their key is absent.
        s.subsetting(r.Flag("Tabard Database", "Subsetting").value_or(vb::kFalse));
        if (s.subsetting() == vb::kTrue) {
            if (auto v = r.Text("Tabard Database", "Low Dx date")) {
                s.dxdatefrom(std::move(*v));
            }
            if (auto v = r.Text("Tabard Database", "High Dx date")) {
                s.dxdateto(std::move(*v));
            }
        }
    }
    // WriteConfigFile writes neither this key nor NAACCR Version; they are taken from files that
    // hold them.
    r.Int16("Tabard Database", "Number of Fields", [&](std::int16_t v) { s.NumFlds(v); });
    if (auto v = r.Text("Data Type", "NAACCR Version")) {
        s.NAACCRVer(*v);
    }
    if (s.datatype() == kDatabase) {
        if (auto v = r.Text("Tabard Database", "Data Source")) {
            s.DataSource(std::move(*v));
        }
        if (auto v = r.Text("Tabard Database", "User ID")) {
            s.UserID(std::move(*v));
        }
        // Only files made elsewhere hold a password; it stays in memory.
        if (auto v = r.Text("Tabard Database", "Password")) {
            s.Password(std::move(*v));
        }
    }
    if (s.datatype() < kFixedWidth) {
        if (auto v = r.Text("NAACCR File", "File Name")) {
            s.DataSource(std::move(*v));
        }
    }
    // Read for every data type, so a name found here replaces a data source taken from the keys
    // above. For a delimited file the name read further down replaces it in turn, which makes the
    // order of these blocks matter.
    if (auto v = r.Text("Fixed Width", "File Name")) {
        s.DataSource(std::move(*v));
    }
    if (auto v = r.Text("Fixed Width", "Record Layout File")) {
        s.recLayout(std::move(*v));
    }
    if (s.datatype() == kDelimited) {
        if (auto v = r.Text("NAACCR Delimited File", "File Name")) {
            s.DataSource(std::move(*v));
        }
        // The start row of the same section is not read here, since ReadConfigFile has already
        // taken it before anything else.
        r.Int32("NAACCR Delimited File", "Delimiter", [&](std::int32_t v) { s.delimiter(v); });
    }

    if (auto v = r.Flag("Link Process", "Compute Matching Probabilities")) {
        s.compMprob(*v);
    }
    if (auto v = r.Flag("Link Process", "Use User Defined M_prob")) {
        s.userM_prob(*v);
    }
    // The keys in both tables are read whatever the data type, as WriteConfigFile writes them for
    // every type.
    static const TextKey kFieldKeys[] = {
        {"Link Process", "Cutoff Value", &MatchSetting::cutoffval},
        {"Link Process", "Report File", &MatchSetting::reportName},
        {"Fields", "Data Items", &MatchSetting::dataItems},
        {"Fields", "SeqNums", &MatchSetting::fldSeqNums},
        {"Fields", "Field Start", &MatchSetting::fldbegin},
        {"Fields", "Field Length", &MatchSetting::fldlens},
        {"Fields", "User Defined", &MatchSetting::flduser},
        {"Blocking Fields", "Data Items", &MatchSetting::BlkDataItems},
        {"Blocking Fields", "Phonetic System", &MatchSetting::Phonetic},
    };
    ReadTexts(r, s, kFieldKeys);
    if (auto v = r.Flag("ID Fields", "Row Number")) {
        s.RowNum(*v);
    }
    static const TextKey kMatchKeys[] = {
        {"ID Fields", "Data Items", &MatchSetting::IDDataItems},
        {"Matching Fields", "Data Items", &MatchSetting::MatchDataItems},
        {"Matching Fields", "Value Match", &MatchSetting::Vmatch},
        {"Matching Fields", "Partial Match", &MatchSetting::Pmatch},
        {"Matching Fields", "Field Missing Values", &MatchSetting::MissingVals},
        {"Matching Fields", "Partial Match Values", &MatchSetting::pmatchvals},
        {"Matching Fields", "M Weights", &MatchSetting::Mweights},
        {"Matching Fields", "U Weights", &MatchSetting::Uweights},
        {"Matching Fields", "Group", &MatchSetting::GroupNum},
    };
    ReadTexts(r, s, kMatchKeys);
}

// File 2 of a linkage.
void ReadClientKeys(ConfigReader& r, MatchSetting& s) {
    if (auto v = r.Text("Client", "File Name")) {
        s.DataSource0(std::move(*v));
    }
    // Read even when File 2 is delimited, although a save writes it for the other types only.
    if (auto v = r.Text("Client", "Record Layout File")) {
        s.RecLayout0(std::move(*v));
    }
    // An absent key resets the row to 1, so that a start row from earlier settings does not carry
    // over.
    if (!r.Int16("Client", "Start Row Number", [&](std::int16_t v) { s.startrow0(v); })) {
        s.startrow0(1);
    }
    static const TextKey kClientKeys[] = {
        {"Client Blocking Fields", "Data Items", &MatchSetting::BlkDataItems0},
        {"Client ID Fields", "Data Items", &MatchSetting::IDDataItems0},
        {"Client Matching Fields", "Data Items", &MatchSetting::MatchDataItems0},
        {"Client Matching Fields", "Field Missing Values", &MatchSetting::MissingVals0},
        {"Client Fields", "Data Items", &MatchSetting::dataItems0},
        {"Client Fields", "Field Length", &MatchSetting::fldlens0},
        {"Client Fields", "Field Start", &MatchSetting::fldbegin0},
    };
    ReadTexts(r, s, kClientKeys);
    if (auto v = r.Flag("Client ID Fields", "Row Number")) {
        s.RowNum0(*v);
    }
    // Relies on dataType0 as ReadCommonKeys set it, so this function has to run after that one.
    if (s.dataType0() == kDelimited) {
        r.Int32("Client", "Delimiter", [&](std::int32_t v) { s.Delimiter0(v); });
        if (auto v = r.Text("Client Fields", "SeqNums")) {
            s.fldSeqNums0(std::move(*v));
        }
    }
}

} // namespace

ConfigReadResult ReadConfigFile(const std::string& path, MatchSetting& s) {
    // Must come before the reader is built: ConfigReader treats a file it cannot load as one
    // without keys, and the failure would then look like an absent configuration.
    if (IsStoredPathNotRegularFile(path)) {
        ConfigReadResult notAFile;
        notAFile.status = ConfigReadResult::Status::NotAFile;
        notAFile.message = StoredPathNotRegularFileMessage(path, "configuration file");
        return notAFile;
    }
    ConfigReader r(path, text::ReadablePath(path));
    try {
        // Read ahead of the Deduplicating check, so the start row is set even when the result is
        // NotAvailable.
        if (!r.Int16("NAACCR Delimited File", "Start Row Number", [&](std::int16_t v) { s.startrow(v); })) {
            s.startrow(1);
        }
        auto dedup = r.Flag("General", "Deduplicating");
        // The key marks a file as a configuration. A file that could not be loaded ends here too,
        // having no keys, and the user is told at once, so the result carries no message.
        if (!dedup) {
            MsgBox(QStringLiteral("The configuration file is not available; a blank configuration form will "
                                  "be created."));
            ConfigReadResult absent;
            absent.status = ConfigReadResult::Status::NotAvailable;
            return absent;
        }
        s.deduplicating(*dedup);
        // Any value but "YES" counts as false and makes the configuration a linkage, an empty
        // value included.
        const bool linkage = *dedup == vb::kFalse;
        if (linkage) {
            ReadLinkageOptions(r, s);
        }
        ReadCommonKeys(r, s);
        if (linkage) {
            ReadClientKeys(r, s);
        }
    } catch (StopReading& stop) {
        // Nothing is rolled back: properties set before the bad number keep their new values, and
        // those after it their old ones.
        return std::move(stop.result);
    }
    return {};
}

// Reads into the program's current settings, which must exist.
ConfigReadResult ReadConfigFile(const std::string& path) {
    return ReadConfigFile(path, *gMatchSetting);
}

// Returns true after showing the reason for a failed reading, so that a caller can report it and
// stop with one test. A reading that did not fail shows nothing.
bool ShowConfigurationFailure(const ConfigReadResult& read) {
    if (read.failed()) {
        MsgBox(DisplayText(read.message));
    }
    return read.failed();
}

} // namespace veltro
