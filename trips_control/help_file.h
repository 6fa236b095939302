#ifndef MV_TRIPS_CONTROL_HELP_FILE_H_
#define MV_TRIPS_CONTROL_HELP_FILE_H_

#include <cstdint>
#include <functional>
#include <string>

namespace mv {

// The help page of the trips control in the suite's documentation folder
// `doc_dir`: "trips_control_DEU.md", "_NLD" or "_FRA" for German, Dutch and
// French when `readable` says such a file can be read, else the English
// "trips_control.md".
std::string ChooseHelpFile(const std::string& doc_dir, int32_t language_id,
                           const std::function<bool(const std::string&)>& readable);

// The suite's documentation folder: $MARVELT_DOC_DIR when set, else the doc/
// folder of the source tree the library was built from.
std::string SuiteDocDir();

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_HELP_FILE_H_
