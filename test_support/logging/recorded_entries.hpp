// The kept entries of a recording log, shared by the test logs of each log interface.
//
//   class RecordingSystemLog : public SystemLog, public test_support::RecordedEntries<MyEntry> {
//       void write(...) override { keep({...}); }
//   };
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Entry needs a `message` string member.
template <typename Entry>
class RecordedEntries {
public:
    std::vector<Entry> entries() const {
        std::lock_guard guard(lock_);
        return entries_;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& entry : entries()) texts.push_back(entry.message);
        return texts;
    }

protected:
    void keep(Entry entry) {
        std::lock_guard guard(lock_);
        entries_.push_back(std::move(entry));
    }

private:
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
};

}  // namespace test_support
