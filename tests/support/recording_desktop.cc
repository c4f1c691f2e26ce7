/*
 * Both desktop requests go through record, which under one lock appends the path to the opened or
 * revealed list, optionally appends a line to the file, and returns the answer last set by
 * answer_with. The getters copy a list out under the same lock.
 */
#include "support/recording_desktop.h"

#include <fstream>
#include <utility>

namespace tindral::test_support {

Result<void> RecordingDesktop::open_document(std::string_view path) { return record("open", path); }

Result<void> RecordingDesktop::reveal_in_file_manager(std::string_view path) {
  return record("reveal", path);
}

void RecordingDesktop::answer_with(Result<void> answer) {
  requests_.with_locked([&](Requests& requests) { requests.answer = std::move(answer); });
}

std::vector<std::string> RecordingDesktop::opened() const {
  return requests_.with_locked([](const Requests& requests) { return requests.opened; });
}

std::vector<std::string> RecordingDesktop::revealed() const {
  return requests_.with_locked([](const Requests& requests) { return requests.revealed; });
}

Result<void> RecordingDesktop::record(std::string_view request, std::string_view path) {
  return requests_.with_locked([&](Requests& requests) -> Result<void> {
    (request == "open" ? requests.opened : requests.revealed).emplace_back(path);
    if (file_) {
      std::ofstream out(*file_, std::ios::binary | std::ios::app);
      out << request << '\t' << path << '\n';
      out.close();
      // Closing flushes the line, so checking the stream afterwards catches a failed open or a
      // failed write. The path is already in its list by then.
      if (!out) return Error::plain("the request could not be recorded in " + *file_);
    }
    return requests.answer;
  });
}

}  // namespace tindral::test_support
