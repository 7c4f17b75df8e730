/*
 * Test doubles that put themselves into the program's global room view and notifier slots when
 * constructed and empty those slots when destroyed, plus a digest helper that runs python3 over
 * temporary files. Destruction sets the slot to null and does not bring back an earlier occupant,
 * so two doubles of one kind must not overlap in lifetime.
 */
#include "model/modeltestsupport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace modeltest {

RecordingRoomView::RecordingRoomView() { gRoomView = this; }

RecordingRoomView::~RecordingRoomView() { gRoomView = nullptr; }

RecordingNotifier::RecordingNotifier() { SetUserNotifier(this); }

RecordingNotifier::~RecordingNotifier() { SetUserNotifier(nullptr); }

int RecordingNotifier::ShowMessage(const std::string& text, const std::string& title, int) {
    shown.push_back(title + ": " + text);
    return 0;
}

std::vector<std::string> PythonSha1Base64(const std::vector<std::string>& texts) {
    static std::atomic<int> counter{0};
    std::string command =
        "python3 -c \"import base64, hashlib, sys\n"
        "for path in sys.argv[1:]:\n"
        "    print(base64.b64encode(hashlib.sha1(open(path, 'rb').read()).digest()).decode())\"";
    for (const std::string& text : texts) {
        // The counter is static so that later calls in the same process get fresh names: a first
        // call with two texts writes sha1input1 and sha1input2, the next starts at sha1input3.
        std::string path = testenv::Root() + "/sha1input" + std::to_string(++counter);
        testenv::WriteFile(path, text);
        command += " '" + path + "'";
    }
    std::vector<std::string> digests;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return digests;
    char line[128];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string digest = line;
        while (!digest.empty() && (digest.back() == '\n' || digest.back() == '\r')) {
            digest.pop_back();
        }
        digests.push_back(digest);
    }
    pclose(pipe);
    return digests;
}

}  // namespace modeltest
