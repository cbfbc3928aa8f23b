/*
 * Holds the settings of a match in arrays indexed from 0 to kLast, with gMatchSetting as the
 * shared instance. Access to single entries goes through Element, which checks the index, and
 * arrays are copied in by CopyElements. Values are stored as given, apart from numbers narrowed to
 * 16 bits and the text of NAACCRVer, so checking what they mean is left to the callers.
 */
#include "frontend/core/match_setting.h"

#include "platform/text/vb_values.h"

namespace veltro {

// Created during static initialization, so it is set before main runs. Whoever holds a copy of the
// pointer keeps the old object if this one is replaced.
std::shared_ptr<MatchSetting> gMatchSetting = std::make_shared<MatchSetting>();

namespace {

// One template serves the setters and the const getters, since auto& becomes a const reference for
// a const array. An index outside 0 to kLast throws before the array is touched.
template <class A> auto& Element(A& array, int i) {
    vb::CheckIndex(i, 0, MatchSetting::kLast);
    return array[static_cast<size_t>(i)];
}

// Copies values[0..n] one element at a time, so that a failing index leaves the earlier ones copied.
template <class A, class T> void CopyElements(A& array, std::span<const T> values, int n) {
    // n is the last index, not a count: n = 3 copies four entries and n = -1 none. Entries after n
    // keep their earlier values, so a shorter list leaves the tail of a longer one in place.
    for (int i = 0; i <= n; ++i) {
        Element(array, i) = vb::At(values, i);
    }
}

} // namespace

void MatchSetting::setFldPos(int i, std::int32_t v) {
    Element(fldPos_, i) = v;
}
std::int32_t MatchSetting::GetFldPos(int i) const {
    return Element(fldPos_, i);
}
void MatchSetting::setFldLen(int i, std::int32_t v) {
    Element(fldLen_, i) = v;
}
std::int32_t MatchSetting::getFldLen(int i) const {
    return Element(fldLen_, i);
}
std::int32_t MatchSetting::FldSeqNum(int i) const {
    return Element(fldSeqNum_, i);
}
void MatchSetting::FldSeqNum(int i, std::int32_t v) {
    Element(fldSeqNum_, i) = v;
}
void MatchSetting::Delimiter0(std::int32_t v) {
    Delimiter0_ = vb::ToInt16(v);
}
void MatchSetting::delimiter(std::int32_t v) {
    delimiter_ = vb::ToInt16(v);
}
// The reference points into this object, so a later set of entry i changes what it shows.
const std::string& MatchSetting::fldName(int i) const {
    return Element(fldName_, i);
}
void MatchSetting::fldName(int i, std::string v) {
    Element(fldName_, i) = std::move(v);
}

void MatchSetting::NAACCRVer(std::string_view v) {
    if (v.empty()) {
        NAACCRVer_.assign(1, ' '); // not = " ": g++ 12 warns wrongly (-Wrestrict) on that
        return;
    }
    // One character: a UTF-8 lead byte with its continuation bytes.
    size_t n = 1;
    // "18" is cut to "1". The bytes C3 A9 31 keep C3 A9: A9 masked with C0 gives 80 and is taken
    // along, while 31 gives 0 and ends the loop.
    while (n < v.size() && (static_cast<unsigned char>(v[n]) & 0xC0) == 0x80) {
        ++n;
    }
    NAACCRVer_ = std::string(v.substr(0, n));
}

// The four client arrays are filled by separate calls and entry i of each belongs to the same
// field, so callers need the same order and n in all four.
void MatchSetting::SetClientRecordLayoutFldName(std::span<const std::string> values, std::int16_t n) {
    CopyElements(clientFldName_, values, n);
}
void MatchSetting::SetClientRecordLayoutFldType(std::span<const std::string> values, std::int16_t n) {
    CopyElements(clientFldType_, values, n);
}
void MatchSetting::SetClientRecordLayoutFldLength(std::span<const std::int16_t> values, std::int16_t n) {
    CopyElements(clientFldLength_, values, n);
}
void MatchSetting::SetClientRecordLayoutFldStart(std::span<const std::int16_t> values, std::int16_t n) {
    CopyElements(clientFldStart_, values, n);
}
const std::string& MatchSetting::getClientRecordLayoutFldName(int i) const {
    return Element(clientFldName_, i);
}
const std::string& MatchSetting::getClientRecordLayoutFldType(int i) const {
    return Element(clientFldType_, i);
}
std::int16_t MatchSetting::getClientRecordLayoutFldLength(int i) const {
    return Element(clientFldLength_, i);
}
std::int16_t MatchSetting::getClientRecordLayoutFldStart(int i) const {
    return Element(clientFldStart_, i);
}

// These arrays are apart from the client ones, so loading one layout leaves the other as it was.
void MatchSetting::SetNAACCRRecordLayoutFldName(std::span<const std::string> values, std::int16_t n) {
    CopyElements(naaccrFldName_, values, n);
}
void MatchSetting::SetNAACCRRecordLayoutFldType(std::span<const std::string> values, std::int16_t n) {
    CopyElements(naaccrFldType_, values, n);
}
void MatchSetting::SetNAACCRRecordLayoutFldLength(std::span<const std::int16_t> values, std::int16_t n) {
    CopyElements(naaccrFldLength_, values, n);
}
void MatchSetting::SetNAACCRRecordLayoutFldStart(std::span<const std::int16_t> values, std::int16_t n) {
    CopyElements(naaccrFldStart_, values, n);
}
const std::string& MatchSetting::getNAACCRRecordLayoutFldName(int i) const {
    return Element(naaccrFldName_, i);
}
const std::string& MatchSetting::getNAACCRRecordLayoutFldType(int i) const {
    return Element(naaccrFldType_, i);
}
std::int16_t MatchSetting::getNAACCRRecordLayoutFldLength(int i) const {
    return Element(naaccrFldLength_, i);
}
std::int16_t MatchSetting::getNAACCRRecordLayoutFldStart(int i) const {
    return Element(naaccrFldStart_, i);
}

void MatchSetting::setFldNames(std::span<const std::string>, std::int16_t) {}
void MatchSetting::setFldNo(std::span<const std::int16_t> values, std::int16_t n) {
    CopyElements(fldNo_, values, n);
}

void MatchSetting::setFldCmpNo(int i, std::int32_t n) {
    // The index is checked before n is narrowed, so a bad i is reported whatever n holds.
    auto& slot = Element(fldCmpNo_, i);
    slot = vb::ToInt16(n);
}

// Entries are kept as whole strings; splitting a date field's "day;month;year;format" is left to
// whoever reads storedMissingValue.
void MatchSetting::setMissingValue(std::span<const std::string> values, std::int16_t n) {
    CopyElements(missingValue_, values, n);
}
void MatchSetting::setLinkAgreeWt(int i, double w) {
    Element(linkAgreeWt_, i) = w;
}
void MatchSetting::setunLinkAgreeWt(int i, double w) {
    Element(unlinkAgreeWt_, i) = w;
}
void MatchSetting::setlinkGroup(int i, std::string s) {
    Element(linkGroup_, i) = std::move(s);
}
std::int16_t MatchSetting::getFldCmpNo(int i) const {
    return Element(fldCmpNo_, i);
}
double MatchSetting::getLinkAgreeWt(int i) const {
    return Element(linkAgreeWt_, i);
}
double MatchSetting::getUnlinkAgreeWt(int i) const {
    return Element(unlinkAgreeWt_, i);
}
const std::string& MatchSetting::getLinkGroup(int i) const {
    return Element(linkGroup_, i);
}
std::int16_t MatchSetting::storedFldNo(int i) const {
    return Element(fldNo_, i);
}
const std::string& MatchSetting::storedMissingValue(int i) const {
    return Element(missingValue_, i);
}

} // namespace veltro
