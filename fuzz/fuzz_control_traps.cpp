// The check's reading of a control file over fuzzed bytes: it must take the
// very values Morvel takes, and its report must stay within 80 columns.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "check/CheckReport.h"
#include "check/ControlTraps.h"
#include "config/ControlFile.h"

// Reads the same bytes twice, once with the check's reader and once with the run's, and compares
// what they found. The values are compared only when the run's reader returns settings. The report
// is finished before its lines are measured, so its closing text counts too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  morvel::CheckReport report;
  morvel::MemorySource forCheck(bytes);
  const morvel::ControlReading reading = morvel::readControlTraps(forCheck, report);
  morvel::valuesUsable(reading, report);
  report.finish("done");

  // A second source over the same bytes lets this reader start from the beginning, wherever the
  // first one stopped.
  morvel::MemorySource forRun(bytes);
  const auto settings = morvel::readControlSettings(forRun);
  // Both must agree on incomplete files too, so this is checked even when there are no settings to
  // compare.
  check(settings.has_value() == morvel::allPresent(reading.values), "present values disagree");
  if (settings) {
    const morvel::ControlSettings seen = morvel::settingsFrom(reading.values);
    check(seen.outFile == settings->outFile && seen.netAddress == settings->netAddress &&
              seen.masterDir == settings->masterDir && seen.messagesDir == settings->messagesDir &&
              seen.submitAddress == settings->submitAddress &&
              seen.submitFlags == settings->submitFlags &&
              seen.attributeExtra == settings->attributeExtra,
          "the check reads other values than the run");
  }
  for (std::size_t k = 0; k < reading.values.size(); ++k) {
    check(reading.values[k].empty() || reading.lineOf[k] > 0, "a value without its line");
  }
  for (const std::string& line : report.lines()) {
    check(line.size() <= morvel::kReportWidth, "a report line wider than 80 columns");
  }
  return 0;
}
