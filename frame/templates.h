// Data files made from their shipped templates. A missing data file is copied from its
// template (.DDF), and its index from the index template (.DNX), through the command shell
// ("COPY VEHICMST.DDF VEHICMST.DBF"). A data file counts as missing only when it is surely
// absent: an existence test that failed for another reason is an error, never "absent", so a
// copy can never put an empty file over real data. An existing data file is taken with
// whatever index is there.
#pragma once
#include <functional>
#include <string>

#include "frame/records.h"

namespace frame {

// Told each failure: the error text ("error  5 looking for VEHICMST.DBF", "error on COPY
// VEHICMST.DDF VEHICMST.DBF") and the shell's own message, empty for a failed look.
using TemplateErrorReport = std::function<void(const std::string& errorText, const std::string& detail)>;

// Copies one file through the command shell; false (reported) when the copy failed.
bool CopyTemplate(const std::string& from, const std::string& to, const TemplateErrorReport& report);

// Makes a missing data file and then its index from their templates. Returns false when the
// look failed (nothing is copied then) or a copy failed; every failure is reported.
bool CopyMissingFromTemplates(const DataFileSpec& files, const TemplateErrorReport& report);

}  // namespace frame
