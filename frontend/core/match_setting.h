#pragma once

#include "platform/text/vb_values.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// The whole configuration of one linkage (File 1 with File 2) or one deduplication (one file).
namespace veltro {

// Settings object: every member stores or returns a value; nothing validates, converts between members or
// touches a file. A fresh object holds 0, false and empty text everywhere. Flags hold -1 (true) or 0.
// Texts are bytes as read from the configuration file. Lists are texts of items joined by ",".
// Indexed members take indexes 0 to 50 (kLast) and throw vb::VbError(kSubscriptOutOfRange) otherwise,
// changing nothing. A property is a getter and a setter of one name; write-only properties have the
// setter alone.
class MatchSetting {
public:
    static constexpr int kLast = 50; // highest index of every fixed array

    std::int16_t TabardUser() const { return TabardUser_; }
    void TabardUser(std::int16_t v) { TabardUser_ = v; }
    // Data-source type of File 1 (0 NAACCR 9, 1 NAACCR 10, 2 fixed width, 3 delimited, 4 database).
    std::int32_t datatype() const { return datatype_; }
    void datatype(std::int32_t v) { datatype_ = v; }
    std::int32_t dataType0() const { return dataType0_; }
    void dataType0(std::int32_t v) { dataType0_ = v; }
    std::int16_t namefreq() const { return namefreq_; }
    void namefreq(std::int16_t v) { namefreq_ = v; }
    std::int16_t nameFileType() const { return nameFileType_; }
    void nameFileType(std::int16_t v) { nameFileType_ = v; }
    const std::string& firstNamePath() const { return firstNamePath_; }
    void firstNamePath(std::string v) { firstNamePath_ = std::move(v); }
    const std::string& lastNamePath() const { return lastNamePath_; }
    void lastNamePath(std::string v) { lastNamePath_ = std::move(v); }
    const std::string& NamePath() const { return NamePath_; }
    void NamePath(std::string v) { NamePath_ = std::move(v); }
    const std::string& NameSource() const { return NameSource_; }
    void NameSource(std::string v) { NameSource_ = std::move(v); }
    std::int16_t startrow() const { return startrow_; }
    void startrow(std::int16_t v) { startrow_ = v; }
    std::int16_t startrow0() const { return startrow0_; }
    void startrow0(std::int16_t v) { startrow0_ = v; }

    void setFldPos(int i, std::int32_t v);
    std::int32_t GetFldPos(int i) const;
    void setFldLen(int i, std::int32_t v);
    std::int32_t getFldLen(int i) const;
    std::int32_t FldSeqNum(int i) const;
    void FldSeqNum(int i, std::int32_t v);

    // The delimiters' character codes (9 for a tab) are stored in 16 bits: a value outside -32768..32767
    // throws vb::VbError(kOverflow) and leaves the stored value as it was.
    std::int32_t Delimiter0() const { return Delimiter0_; }
    void Delimiter0(std::int32_t v);
    std::int32_t delimiter() const { return delimiter_; }
    void delimiter(std::int32_t v);

    const std::string& fldName(int i) const;
    void fldName(int i, std::string v);

    std::int32_t NumofMatchFlds() const { return NumofMatchFlds_; }
    void NumofMatchFlds(std::int32_t v) { NumofMatchFlds_ = v; }
    std::int32_t NumofIDFlds() const { return NumofIDFlds_; }
    void NumofIDFlds(std::int32_t v) { NumofIDFlds_ = v; }
    std::int32_t NumofBlkFlds() const { return NumofBlkFlds_; }
    void NumofBlkFlds(std::int32_t v) { NumofBlkFlds_ = v; }
    std::int16_t userM_prob() const { return userM_prob_; }
    void userM_prob(std::int16_t v) { userM_prob_ = v; }
    std::int16_t subsetting() const { return subsetting_; }
    void subsetting(std::int16_t v) { subsetting_ = v; }
    const std::string& dxdatefrom() const { return dxdatefrom_; }
    void dxdatefrom(std::string v) { dxdatefrom_ = std::move(v); }
    const std::string& dxdateto() const { return dxdateto_; }
    void dxdateto(std::string v) { dxdateto_ = std::move(v); }
    std::int16_t deduplicating() const { return deduplicating_; }
    void deduplicating(std::int16_t v) { deduplicating_ = v; }
    std::int16_t FlatFile() const { return FlatFile_; }
    void FlatFile(std::int16_t v) { FlatFile_ = v; }
    std::int16_t Tabard() const { return Tabard_; }
    void Tabard(std::int16_t v) { Tabard_ = v; }
    std::int16_t NAACCR() const { return NAACCR_; }
    void NAACCR(std::int16_t v) { NAACCR_ = v; }
    std::int16_t NAACCRDelimited() const { return NAACCRDelimited_; }
    void NAACCRDelimited(std::int16_t v) { NAACCRDelimited_ = v; }
    std::int16_t isDelimited0() const { return isDelimited0_; }
    void isDelimited0(std::int16_t v) { isDelimited0_ = v; }
    const std::string& RecLayout0() const { return RecLayout0_; }
    void RecLayout0(std::string v) { RecLayout0_ = std::move(v); }
    const std::string& recLayout() const { return recLayout_; }
    void recLayout(std::string v) { recLayout_ = std::move(v); }
    // File 1: the data file path, or the ODBC data source name when datatype is 4.
    const std::string& DataSource() const { return DataSource_; }
    void DataSource(std::string v) { DataSource_ = std::move(v); }
    const std::string& DataSource0() const { return DataSource0_; }
    void DataSource0(std::string v) { DataSource0_ = std::move(v); }
    const std::string& UserID() const { return UserID_; }
    void UserID(std::string v) { UserID_ = std::move(v); }
    // The database password; held in memory only.
    const std::string& Password() const { return Password_; }
    void Password(std::string v) { Password_ = std::move(v); }
    const std::string& dataItems() const { return dataItems_; }
    void dataItems(std::string v) { dataItems_ = std::move(v); }
    const std::string& dataItems0() const { return dataItems0_; }
    void dataItems0(std::string v) { dataItems0_ = std::move(v); }
    const std::string& fldType() const { return fldType_; }
    void fldType(std::string v) { fldType_ = std::move(v); }
    const std::string& flduser() const { return flduser_; }
    void flduser(std::string v) { flduser_ = std::move(v); }
    const std::string& fldSeqNums() const { return fldSeqNums_; }
    void fldSeqNums(std::string v) { fldSeqNums_ = std::move(v); }
    const std::string& fldSeqNums0() const { return fldSeqNums0_; }
    void fldSeqNums0(std::string v) { fldSeqNums0_ = std::move(v); }
    const std::string& fldFormat() const { return fldFormat_; }
    void fldFormat(std::string v) { fldFormat_ = std::move(v); }
    const std::string& fldFormat0() const { return fldFormat0_; }
    void fldFormat0(std::string v) { fldFormat0_ = std::move(v); }
    const std::string& fldbegin() const { return fldbegin_; }
    void fldbegin(std::string v) { fldbegin_ = std::move(v); }
    const std::string& fldlens() const { return fldlens_; }
    void fldlens(std::string v) { fldlens_ = std::move(v); }
    const std::string& fldbegin0() const { return fldbegin0_; }
    void fldbegin0(std::string v) { fldbegin0_ = std::move(v); }
    const std::string& fldlens0() const { return fldlens0_; }
    void fldlens0(std::string v) { fldlens0_ = std::move(v); }
    const std::string& cutoffval() const { return cutoffval_; }
    void cutoffval(std::string v) { cutoffval_ = std::move(v); }
    std::int16_t compMprob() const { return compMprob_; }
    void compMprob(std::int16_t v) { compMprob_ = v; }
    std::int16_t Soundex() const { return Soundex_; }
    void Soundex(std::int16_t v) { Soundex_ = v; }
    std::int16_t IncludeNonMatch() const { return IncludeNonMatch_; }
    void IncludeNonMatch(std::int16_t v) { IncludeNonMatch_ = v; }
    std::int16_t IncludeAllpairs() const { return IncludeAllpairs_; }
    void IncludeAllpairs(std::int16_t v) { IncludeAllpairs_ = v; }
    std::int16_t RowNum() const { return RowNum_; }
    void RowNum(std::int16_t v) { RowNum_ = v; }
    std::int16_t RowNum0() const { return RowNum0_; }
    void RowNum0(std::int16_t v) { RowNum0_ = v; }
    const std::string& BlkDataItems() const { return BlkDataItems_; }
    void BlkDataItems(std::string v) { BlkDataItems_ = std::move(v); }
    const std::string& BlkDataItems0() const { return BlkDataItems0_; }
    void BlkDataItems0(std::string v) { BlkDataItems0_ = std::move(v); }
    const std::string& Phonetic() const { return Phonetic_; }
    void Phonetic(std::string v) { Phonetic_ = std::move(v); }
    const std::string& IDDataItems0() const { return IDDataItems0_; }
    void IDDataItems0(std::string v) { IDDataItems0_ = std::move(v); }
    const std::string& IDDataItems() const { return IDDataItems_; }
    void IDDataItems(std::string v) { IDDataItems_ = std::move(v); }
    const std::string& MatchDataItems() const { return MatchDataItems_; }
    void MatchDataItems(std::string v) { MatchDataItems_ = std::move(v); }
    const std::string& MatchDataItems0() const { return MatchDataItems0_; }
    void MatchDataItems0(std::string v) { MatchDataItems0_ = std::move(v); }
    const std::string& Pmatch() const { return Pmatch_; }
    void Pmatch(std::string v) { Pmatch_ = std::move(v); }
    const std::string& Vmatch() const { return Vmatch_; }
    void Vmatch(std::string v) { Vmatch_ = std::move(v); }
    const std::string& GroupNum() const { return GroupNum_; }
    void GroupNum(std::string v) { GroupNum_ = std::move(v); }
    // Missing values: one ","-item a matching field, its values joined by ";".
    const std::string& MissingVals() const { return MissingVals_; }
    void MissingVals(std::string v) { MissingVals_ = std::move(v); }
    const std::string& MissingVals0() const { return MissingVals0_; }
    void MissingVals0(std::string v) { MissingVals0_ = std::move(v); }
    const std::string& pmatchvals() const { return pmatchvals_; }
    void pmatchvals(std::string v) { pmatchvals_ = std::move(v); }
    const std::string& Mweights() const { return Mweights_; }
    void Mweights(std::string v) { Mweights_ = std::move(v); }
    const std::string& Uweights() const { return Uweights_; }
    void Uweights(std::string v) { Uweights_ = std::move(v); }
    std::int16_t Delimited() const { return Delimited_; }
    void Delimited(std::int16_t v) { Delimited_ = v; }
    void NumFlds(std::int16_t v) { NumFlds_ = v; }
    const std::string& tblName() const { return tblName_; }
    void tblName(std::string v) { tblName_ = std::move(v); }
    // Keeps one character: the first of `v`, a blank when `v` is empty.
    void NAACCRVer(std::string_view v);
    void NameSwap(std::int16_t v) { NameSwap_ = v; }
    void DefaultWgt(std::int16_t v) { DefaultWgt_ = v; }
    std::int16_t NumMatchingFlds() const { return NumMatchingFlds_; }
    void NumMatchingFlds(std::int16_t v) { NumMatchingFlds_ = v; }
    void NumUserDefMatchingFlds(std::int16_t v) { NumUserDefMatchingFlds_ = v; }
    const std::string& reportName() const { return reportName_; }
    void reportName(std::string v) { reportName_ = std::move(v); }

    // File 2 record layout. The Set... copy methods copy values[i] for i = 0 to n; they throw
    // vb::VbError(kSubscriptOutOfRange) at the first i that `values` does not hold or that passes 50, and
    // the elements copied before it stay copied.
    void setNumFldsClientRecordLayout(std::int16_t n) { numFldsClient_ = n; }
    std::int16_t getNumFldsClientRecordLayout() const { return numFldsClient_; }
    void SetClientRecordLayoutFldName(std::span<const std::string> values, std::int16_t n);
    void SetClientRecordLayoutFldType(std::span<const std::string> values, std::int16_t n);
    void SetClientRecordLayoutFldLength(std::span<const std::int16_t> values, std::int16_t n);
    void SetClientRecordLayoutFldStart(std::span<const std::int16_t> values, std::int16_t n);
    const std::string& getClientRecordLayoutFldName(int i) const;
    const std::string& getClientRecordLayoutFldType(int i) const;
    std::int16_t getClientRecordLayoutFldLength(int i) const;
    std::int16_t getClientRecordLayoutFldStart(int i) const;

    // NAACCR record layout: the same over storage of its own.
    void setNumFldsNAACCRRecordLayout(std::int16_t n) { numFldsNAACCR_ = n; }
    std::int16_t getNumFldsNAACCRRecordLayout() const { return numFldsNAACCR_; }
    void SetNAACCRRecordLayoutFldName(std::span<const std::string> values, std::int16_t n);
    void SetNAACCRRecordLayoutFldType(std::span<const std::string> values, std::int16_t n);
    void SetNAACCRRecordLayoutFldLength(std::span<const std::int16_t> values, std::int16_t n);
    void SetNAACCRRecordLayoutFldStart(std::span<const std::int16_t> values, std::int16_t n);
    const std::string& getNAACCRRecordLayoutFldName(int i) const;
    const std::string& getNAACCRRecordLayoutFldType(int i) const;
    std::int16_t getNAACCRRecordLayoutFldLength(int i) const;
    std::int16_t getNAACCRRecordLayoutFldStart(int i) const;

    void SetGlboption2(std::int16_t n) { glboption2_ = n; }
    void SetGlboption1(std::int16_t n) { glboption1_ = n; }
    void setDBname(std::string s) { DataSource(std::move(s)); }
    void setTblName(std::string s) { tblName(std::move(s)); }
    void setLowcutoff(double x) { lowcutoff_ = x; }
    void setHighcutoff(double x) { highcutoff_ = x; }
    void setNoflds(std::int16_t n) { NumFlds(n); }
    // Stores nothing (kept for its callers).
    void setFldNames(std::span<const std::string> values, std::int16_t n);
    // Copies values[i] for i = 0 to n into the field numbers, as the Set... copy methods above.
    void setFldNo(std::span<const std::int16_t> values, std::int16_t n);
    // Comparison method number of matching field i, stored in 16 bits: throws vb::VbError(kOverflow)
    // when n does not fit.
    void setFldCmpNo(int i, std::int32_t n);
    // Copies values[i] for i = 0 to n into the missing values, as the Set... copy methods above.
    void setMissingValue(std::span<const std::string> values, std::int16_t n);
    // m (link) and u (unlink) weight of matching field i.
    void setLinkAgreeWt(int i, double w);
    void setunLinkAgreeWt(int i, double w);
    void setlinkGroup(int i, std::string s);
    std::int16_t getGlboption2() const { return glboption2_; }
    std::int16_t getFldCmpNo(int i) const;
    double getHighcutoff() const { return highcutoff_; }
    double getLowcutoff() const { return lowcutoff_; }
    double getLinkAgreeWt(int i) const;
    double getUnlinkAgreeWt(int i) const;
    const std::string& getLinkGroup(int i) const;
    std::int16_t getGlboption1() const { return glboption1_; }
    // Does nothing: only the configuration writer stores the settings.
    void saveSetting() {}

    // What the write-only properties hold, for inspection (nothing in the program reads them).
    std::int16_t storedNumFlds() const { return NumFlds_; }
    const std::string& storedNAACCRVer() const { return NAACCRVer_; }
    std::int16_t storedFldNo(int i) const;
    const std::string& storedMissingValue(int i) const;

private:
    template <class T> using Array = std::array<T, kLast + 1>;

    std::int16_t TabardUser_ = 0;
    std::int32_t datatype_ = 0;
    std::int32_t dataType0_ = 0;
    std::int16_t namefreq_ = 0;
    std::int16_t nameFileType_ = 0;
    std::string firstNamePath_, lastNamePath_, NamePath_, NameSource_;
    std::int16_t startrow_ = 0;
    std::int16_t startrow0_ = 0;
    Array<std::int32_t> fldPos_{};
    Array<std::int32_t> fldLen_{};
    Array<std::int32_t> fldSeqNum_{};
    std::int16_t Delimiter0_ = 0;
    std::int16_t delimiter_ = 0;
    Array<std::string> fldName_{};
    std::int32_t NumofMatchFlds_ = 0;
    std::int32_t NumofIDFlds_ = 0;
    std::int32_t NumofBlkFlds_ = 0;
    std::int16_t userM_prob_ = 0;
    std::int16_t subsetting_ = 0;
    std::string dxdatefrom_, dxdateto_;
    std::int16_t deduplicating_ = 0;
    std::int16_t FlatFile_ = 0, Tabard_ = 0, NAACCR_ = 0, NAACCRDelimited_ = 0, isDelimited0_ = 0;
    std::string RecLayout0_, recLayout_, DataSource_, DataSource0_, UserID_, Password_;
    std::string dataItems_, dataItems0_, fldType_, flduser_, fldSeqNums_, fldSeqNums0_, fldFormat_,
        fldFormat0_;
    std::string fldbegin_, fldlens_, fldbegin0_, fldlens0_, cutoffval_;
    std::int16_t compMprob_ = 0;
    std::int16_t Soundex_ = 0;
    std::int16_t IncludeNonMatch_ = 0, IncludeAllpairs_ = 0, RowNum_ = 0, RowNum0_ = 0;
    std::string BlkDataItems_, BlkDataItems0_, Phonetic_, IDDataItems0_, IDDataItems_, MatchDataItems_;
    std::string MatchDataItems0_, Pmatch_, Vmatch_, GroupNum_, MissingVals_, MissingVals0_, pmatchvals_;
    std::string Mweights_, Uweights_;
    std::int16_t Delimited_ = 0;
    std::int16_t NumFlds_ = 0;
    std::string tblName_;
    std::string NAACCRVer_;
    std::int16_t NameSwap_ = 0, DefaultWgt_ = 0, NumMatchingFlds_ = 0, NumUserDefMatchingFlds_ = 0;
    std::string reportName_;

    std::int16_t numFldsClient_ = 0;
    Array<std::string> clientFldName_{}, clientFldType_{};
    Array<std::int16_t> clientFldLength_{}, clientFldStart_{};
    std::int16_t numFldsNAACCR_ = 0;
    Array<std::string> naaccrFldName_{}, naaccrFldType_{};
    Array<std::int16_t> naaccrFldLength_{}, naaccrFldStart_{};
    std::int16_t glboption1_ = 0, glboption2_ = 0;
    double lowcutoff_ = 0.0, highcutoff_ = 0.0;
    Array<std::int16_t> fldNo_{};
    Array<std::int16_t> fldCmpNo_{};
    Array<std::string> missingValue_{};
    Array<double> linkAgreeWt_{}, unlinkAgreeWt_{};
    Array<std::string> linkGroup_{};
};

// The current settings, for the whole process. The main window replaces it with a fresh object when a
// configuration is opened or started; holders of the old object keep it alive until they let go.
extern std::shared_ptr<MatchSetting> gMatchSetting;

} // namespace veltro
