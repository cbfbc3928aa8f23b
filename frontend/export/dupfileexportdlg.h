#pragma once

#include "platform/forms/forms.h"

#include <cstdint>
#include <string>
#include <vector>

// "Export": the reviewed pairs of a deduplication of one data file as a delimited file, two rows a pair,
// with the ticked fields of each record in the order of the export list.
namespace veltro::exports {

// What the dialog keeps from one showing to the next.
struct DedupExportState {
    std::string dataFile1;
    std::int16_t fileType1 = 0;
    std::int16_t delim1 = 0;
    std::string layoutFile1;
    bool isFile1 = false;
    std::string configPath;
    std::string exportFile;
    std::int32_t numSelected = 0;
    std::vector<std::int16_t> fieldSel1{0}, fieldLen1{0};
    std::int16_t layoutMode = 0;
    std::vector<std::string> columnNames{""};
};
DedupExportState& TheDedupExportState();

class dupfileexportdlg : public forms::Form {
public:
    dupfileexportdlg();

    void Form_Load() override;
    void readRec1();
    void MSFlexGrid1_Click();
    void cmdopen1_Click();
    void cmdadv_Click();
    void cmdexport_Click();
    void CancelButton_Click() { Unload(); }
    void comhelp_Click();

    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::TextBox reclay1{*this, QStringLiteral("reclay1")};
    forms::CommandButton cmdopen1{*this, QStringLiteral("cmdopen1")};
    forms::FlexGrid MSFlexGrid1{*this, QStringLiteral("MSFlexGrid1")};
    forms::Label Label3{*this, QStringLiteral("Label3")};
    forms::ListBox List1{*this, QStringLiteral("List1")};
    forms::CommandButton cmdadv{*this, QStringLiteral("cmdadv")};
    forms::CommandButton cmdexport{*this, QStringLiteral("cmdexport")};
    forms::CommandButton CancelButton{*this, QStringLiteral("CancelButton")};
    forms::CommandButton comhelp{*this, QStringLiteral("comhelp")};
    forms::CommonDialog Comdlg1{*this, QStringLiteral("Comdlg1")};

    std::vector<std::int16_t> fieldFlags1;

private:
    bool isListed(int row) const;
};

} // namespace veltro::exports
