/*
 * Replays an EngineConfig as calls on an ICallbackServer, whose get methods are handed values here
 * rather than asked for them. One running number identifies the fields: phonetic ones first, then
 * blocking-only, link and ID fields, so each section depends on the size of those before it. When
 * deduplicating, the match array and the second file's source settings are left out.
 */
#include "tests/engine/support/engine_config.h"

#include "platform/com/bstr.h"

namespace corvane::testing {

namespace {

struct U16 {
    explicit U16(const std::string& s) : text(veltro::com::Utf8ToUtf16(s)) {}
    std::u16string text;
    // The pointer belongs to text, so it holds until the end of the call that a temporary U16 is
    // built for, and the receiver must not free it.
    operator BSTR() const { return text.c_str(); }
};

void SendLocation(ICallbackServer* e, int n, const FieldSpec& f, const EngineConfig& c) {
    // Type 3 is located by sequence number and lower types by position; a higher type sends
    // neither. For the second file every type but 3 sends a position.
    if (c.file1.dataSourceType == 3) {
        e->getfldSeqNum(n, f.seqNum);
    } else if (c.file1.dataSourceType < 3) {
        e->getFldPos(n, f.pos);
    }
    if (!c.deduplicating) {
        if (c.file2.dataSourceType == 3) {
            e->getfldSeqNum0(n, f.seqNum0);
        } else {
            e->getFldPos0(n, f.pos0);
        }
        e->getFldLen0(n, f.len0);
    }
    e->getFldLen(n, f.len);
}

} // namespace

void HandOver(ICallbackServer* e, const EngineConfig& c) {
    if (!c.deduplicating) {
        e->getSizeArray1Match(static_cast<INT>(c.array1.size()));
        for (size_t i = 0; i < c.array1.size(); ++i) {
            e->getArray1(static_cast<INT>(i), c.array1[i]);
        }
    }
    e->initSetting();
    const int numLink = static_cast<int>(c.link.size());
    e->getNumLinkFlds(numLink);

    // With one phonetic, two blocking-only, three link fields and one ID, the numbers are 0, 1 to
    // 2, 3 to 5, and 6.
    int n = 0;
    for (const PhoneticSpec& p : c.phonetic) {
        // The width is that of the code, not of the name it is made from: a Soundex code is a
        // letter and three digits. The field's own len is not sent.
        const int width = p.type == 2 ? 6 : 4;
        const char* prefix = p.type == 2 ? "NYSIIS on " : "soundex on ";
        if (c.file1.dataSourceType == 3) {
            e->getfldSeqNum(n, p.field.seqNum);
        } else if (c.file1.dataSourceType < 3) {
            e->getFldPos(n, p.field.pos);
        }
        if (c.file2.dataSourceType == 3) {
            e->getfldSeqNum0(n, p.field.seqNum0);
        } else {
            e->getFldPos0(n, p.field.pos0);
        }
        e->getPhoneticFldNum(n, p.source);
        e->getFldTypeCode(n, p.type);
        e->getFldLen(n, width);
        e->getfldname(n, U16(prefix + p.field.name));
        e->isBlocking(n, 1);
        e->getFldLen0(n, width);
        e->getfldname0(n, U16(prefix + (p.field.name0.empty() ? p.field.name : p.field.name0)));
        ++n;
    }
    for (const FieldSpec& f : c.blockingOnly) {
        SendLocation(e, n, f, c);
        e->getFldBaseNum(n, f.role);
        e->getfldname(n, U16(f.name));
        e->isBlocking(n, 1);
        ++n;
    }
    // Includes the phonetic fields, since n has counted both kinds, and serves as the offset of
    // the first link field.
    const int numBlockingOnly = n;
    e->getNumBlkFldsOnly(numBlockingOnly);
    for (int j = 0; j < numLink; ++j) {
        const FieldSpec& f = c.link[j].field;
        SendLocation(e, numBlockingOnly + j, f, c);
        e->getFldBaseNum(numBlockingOnly + j, f.role);
        e->getfldname(numBlockingOnly + j, U16(f.name));
        if (!f.name0.empty()) {
            e->getfldname0(numBlockingOnly + j, U16(f.name0));
        }
        if (f.blocking) {
            e->isBlocking(numBlockingOnly + j, 1);
        }
    }
    for (size_t k = 0; k < c.ids.size(); ++k) {
        const int field = numBlockingOnly + numLink + static_cast<int>(k);
        SendLocation(e, field, c.ids[k], c);
        e->getFldBaseNum(field, c.ids[k].role);
        e->getfldname(field, U16(c.ids[k].name));
        e->getfldname0(field, U16(c.ids[k].name0.empty() ? c.ids[k].name : c.ids[k].name0));
    }
    // A count of zero or more replaces the length of the list, so a config can announce a number
    // of IDs that differs from the fields sent; a negative one means the length.
    e->getNumIDFlds(c.numIds >= 0 ? c.numIds : static_cast<INT>(c.ids.size()));
    if (!c.deduplicating) {
        e->getNumIDFlds0(c.numIds0 >= 0 ? c.numIds0 : static_cast<INT>(c.ids.size()));
    }
    e->getCutoffVal(c.cutoffPerField);
    for (int j = 0; j < numLink; ++j) {
        if (c.link[j].valueSpecific) {
            e->isFldVmatch(numBlockingOnly + j, 1);
        }
    }
    e->isCompMprob(c.compMprob ? 1 : 0);
    e->isRowNum(c.rowNum ? 1 : 0);
    e->getNameFreq(c.nameFreq);
    if (!c.deduplicating) {
        e->getDatasourceType(c.file1.dataSourceType);
    }
    // From here on j counts link fields from 0, without the offset used for isFldVmatch above.
    for (int j = 0; j < numLink; ++j) {
        const LinkFieldSpec& l = c.link[j];
        e->getwgts(j, l.m, l.u, static_cast<I2>(l.method));
        e->getNumMiss(j, static_cast<INT>(l.missing.size()));
        for (size_t k = 0; k < l.missing.size(); ++k) {
            e->getMissingvals(j, static_cast<INT>(k), U16(l.missing[k]));
        }
        e->getDateFormat(j, l.dateFormat);
    }
    if (!c.deduplicating) {
        for (int j = 0; j < numLink; ++j) {
            const LinkFieldSpec& l = c.link[j];
            e->getNumMiss0(j, static_cast<INT>(l.missing0.size()));
            for (size_t k = 0; k < l.missing0.size(); ++k) {
                e->getMissingvals0(j, static_cast<INT>(k), U16(l.missing0[k]));
            }
            e->getDateFormat0(j, l.dateFormat0);
        }
    }
    // A database takes the place of the first file's path, delimiter and start row; the second
    // source, if there is one, is still sent as a file.
    if (c.database) {
        const DatabaseSpec& d = *c.database;
        e->isSubsetting(d.subsetting ? 1 : 0);
        if (d.subsetting) {
            e->getLowDxdate(U16(d.lowDxdate));
            e->getHighDxdate(U16(d.highDxdate));
        }
        e->getDataSource(U16(d.dataSource));
        e->getTblName(U16(d.tableName));
        if (!d.userId.empty()) {
            e->getUserID(U16(d.userId));
        }
        if (!d.password.empty()) {
            e->getPassword(U16(d.password));
        }
    } else {
        e->getFileName(U16(c.file1.path));
        if (c.file1.dataSourceType == 3) {
            // Going through unsigned char keeps a delimiter above 0x7f positive: 0xe9 arrives as
            // 233, not as -23 where char is signed.
            e->getDelimiter(static_cast<I2>(static_cast<unsigned char>(c.file1.delimiter)));
        }
        e->getStartRow(c.file1.dataSourceType == 3 ? c.file1.startRow : 0);
    }
    if (!c.deduplicating) {
        e->getFileName0(U16(c.file2.path));
        e->getDatasourceType0(c.file2.dataSourceType);
        if (c.file2.dataSourceType == 3) {
            e->getDelimiter0(static_cast<I2>(static_cast<unsigned char>(c.file2.delimiter)));
            e->getStartRow0(c.file2.startRow);
        }
    }
    e->getAppPath(U16(c.appPath));
    // Sent earlier when there are two files, so the type goes out once in either mode.
    if (c.deduplicating) {
        e->getDatasourceType(c.file1.dataSourceType);
    }
    e->isDeduplicating(c.deduplicating ? 1 : 0);
    e->getconfigFile(U16(c.configFile));
    e->getreportName(U16(c.reportName));
    if (!c.deduplicating) {
        e->getNonmatchReportName(U16(c.nonmatchReportName));
        e->isNonmatchrpt(c.nonmatchReport ? 1 : 0);
    }
}

} // namespace corvane::testing
