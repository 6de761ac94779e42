// mktemplates DIR: writes the shipped empty data files (.DDF) and indexes (.DNX) into DIR
// through the data-file library, from the table in template_table.h. Run by the build.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dbase/dbase.h"
#include "tools/mktemplates/template_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mktemplates DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  int failures = 0;
  auto report = [&](const std::string& name, int16_t status) {
    if (status == 0) return;
    std::string text;
    dbase::ErrorMSG(status, text);
    std::fprintf(stderr, "mktemplates: %s: %s\n", name.c_str(), text.c_str());
    ++failures;
  };
  for (const auto& t : mktemplates::kDataTemplates) {
    std::vector<dbase::FieldSpec> fields;
    for (int i = 0; i < t.fieldCount; ++i) {
      fields.push_back({t.fields[i].name, t.fields[i].type, t.fields[i].width, t.fields[i].decimals});
    }
    report(t.file, dbase::CreateDBF(dir + "/" + t.file, fields));
  }
  for (const auto& t : mktemplates::kIndexTemplates) {
    report(t.file, dbase::CreateNDX(dir + "/" + t.file, t.expression, t.keyLength));
  }
  return failures == 0 ? 0 : 1;
}
