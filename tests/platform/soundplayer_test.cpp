/*
 * Checks that PlayWave returns false for a missing file, for plain text and for a RIFF file of
 * another kind.
 */
#include "platform/soundplayer.h"

#include <gtest/gtest.h>

#include <string>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

TEST(SoundPlayer, RefusesWhatIsNoWaveFile) {
    SoundPlayer& player = SystemSoundPlayer();
    EXPECT_FALSE(player.PlayWave(testenv::WorkFolder() + "/sounds/missing.wav"));
    std::string text = testenv::WorkFolder() + "/notes.wav";
    ASSERT_TRUE(testenv::WriteFile(text, "not a sound, just text"));
    EXPECT_FALSE(player.PlayWave(text));
    std::string riffOnly = testenv::WorkFolder() + "/riff.wav";
    // The length is given because the text holds zero bytes, where a plain C string would end: 4 +
    // 4 + 4 = 12.
    ASSERT_TRUE(testenv::WriteFile(riffOnly, std::string("RIFF\x04\0\0\0AVI ", 12)));
    EXPECT_FALSE(player.PlayWave(riffOnly));
}

}  // namespace
