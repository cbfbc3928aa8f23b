#pragma once

#include <QString>

#include <string>

// How the import dialogs reach the configuration window that opened them, without knowing its class: the
// linkage window ("config0") and the deduplication window ("config1") implement ImportTarget.
namespace veltro {

class ImportTarget {
public:
    // The configuration window's data-file boxes: File 1 (or the deduplicated file) and File 2.
    enum class DataFileBox { File1, File2 };

    virtual ~ImportTarget() = default;
    // Copies the window's current entries into the settings object.
    virtual void apply() = 0;
    // The data file (bytes) one of the window's data-file boxes stands for.
    virtual std::string dataFileBoxBytes(DataFileBox box) const = 0;
    // Unloads the window and shows it again (modeless), so that it fills itself from the settings object,
    // then shows the data file `path` (bytes) in the box. The object this is called on is unloaded by the
    // call.
    virtual void reshowWithDataFile(DataFileBox box, const std::string& path) = 0;
};

// The first loaded form named "config0" or "config1", in load order, as an import target; nullptr when none
// is loaded (or it is not one).
ImportTarget* FirstConfigurationWindow();
// The loaded form of that name as an import target, or nullptr.
ImportTarget* ConfigurationWindow(const QString& formName);

} // namespace veltro
