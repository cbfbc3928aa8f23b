#pragma once

// The engine's plain exports by name: an older binding of part of the settings hand-over, GetWeights,
// testm and the settings-file reader. They write the same process-wide settings record as the interface.
// Texts are zero-terminated single-byte strings; a null text reads as "". Unlike the interface setters they
// keep one-byte flags unchanged; like them, they ignore (and log) an index outside the record's limits.

#include "platform/com/com.h"

#include <cstdint>

// Reads the comma-separated settings file at `path` into the settings record, then sets `lowCutoff` to
// `lowCutoff` and `cutoff` to `cutoff`. A file that cannot be read changes nothing else. Returns 0.
VELTRO_COM_EXPORT std::int32_t GetFrontEndSetting(double lowCutoff, double cutoff, const char* path);
VELTRO_COM_EXPORT void GetWeights(std::int32_t k, double m, double u, std::int16_t method);
// Writes the 4-character Soundex code of `name` and its terminator into `code` (at least 5 bytes) and returns
// `code`. A null name codes as "".
VELTRO_COM_EXPORT char* Soundex(const char* name, char* code);

VELTRO_COM_EXPORT void VELTRO_GetDelimiter(std::int32_t code);
VELTRO_COM_EXPORT void VELTRO_InitSetting(std::int32_t ignored);
VELTRO_COM_EXPORT void VELTRO_isDeduplicating(std::uint8_t flag);
VELTRO_COM_EXPORT void VELTRO_isTABARD(std::uint8_t flag);
VELTRO_COM_EXPORT void VELTRO_isNAACCR(std::uint8_t flag);
VELTRO_COM_EXPORT void VELTRO_isNAACCRDelimited(std::uint8_t flag);
VELTRO_COM_EXPORT void VELTRO_isRowNum(std::uint8_t flag);
VELTRO_COM_EXPORT void VELTRO_isCompMprob(std::uint8_t flag);
VELTRO_COM_EXPORT void VELTRO_getUserID(const char* text);
VELTRO_COM_EXPORT void VELTRO_getPassword(const char* text);
VELTRO_COM_EXPORT void VELTRO_getTblName(const char* text);
VELTRO_COM_EXPORT void VELTRO_getCutoffVal(double cutoff);
VELTRO_COM_EXPORT void VELTRO_getNumIDFlds(std::int32_t n);
VELTRO_COM_EXPORT void VELTRO_getNumLinkFlds(std::int32_t n);
VELTRO_COM_EXPORT void VELTRO_getNumBlkFldsOnly(std::int32_t n);
VELTRO_COM_EXPORT void VELTRO_getRows(std::int32_t n);
VELTRO_COM_EXPORT void VELTRO_getPhoneticFldNum(std::int32_t k, std::int32_t value);
VELTRO_COM_EXPORT void VELTRO_getFldSeqNum(std::int32_t k, std::int32_t value);
VELTRO_COM_EXPORT void VELTRO_getFldName(std::int32_t k, const char* text);
VELTRO_COM_EXPORT void VELTRO_getFldLen(std::int32_t k, std::int32_t value);
VELTRO_COM_EXPORT void VELTRO_getFldPos(std::int32_t k, std::int32_t value);
VELTRO_COM_EXPORT void VELTRO_getFldTypeCode(std::int32_t k, std::int32_t value);
VELTRO_COM_EXPORT void VELTRO_isFldVmatch(std::int32_t k, std::uint8_t flag);
VELTRO_COM_EXPORT void VELTRO_isBlocking(std::int32_t k, std::uint8_t flag);

// These accept their arguments and do nothing.
VELTRO_COM_EXPORT void VELTRO_getDataSource(std::int32_t ignored);
VELTRO_COM_EXPORT void VELTRO_getMatchM(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getMatchU(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void testm(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getBlkFldDesp(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getBlkFldLen(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getBlkFldMisVals(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getBlkFldName(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getBlkFldPos(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getBlkFldSeqNum(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getIDFldDesp(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getIDFldLen(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getIDFldName(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getIDFldPos(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getIDFldSeqNum(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getMatchFldBaseNum(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getMatchFldDesp(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getMatchFldLen(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getMatchFldMisVals(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getMatchFldName(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getMatchFldPos(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getMatchFldSeqNum(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getMatchFldType(std::int32_t a, std::int32_t b);
VELTRO_COM_EXPORT void VELTRO_getMatchVals(std::int32_t a, std::int32_t b);
