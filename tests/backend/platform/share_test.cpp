/*
 * Checks that sharing a text puts it on the clipboard and into the log once SDL video runs, and
 * that without video it reports failure but still logs.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "backend/platform/ShareSheet.h"
#include "tests/backend/service/ServiceTestSupport.h"

namespace backend::testing {
namespace {

TEST(PlatformShare, CopiesTheTextToTheClipboardAndLogsIt) {
    LogCapture capture;
    // The first half depends on video being off, so the test stops if something else in the
    // process started it.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_FALSE(ShareText("before video", "Title"));
    EXPECT_TRUE(capture.Contains("before video"));

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_TRUE(ShareText("Join me in Quorvex!", "Invite"));
    char* text = SDL_GetClipboardText();
    EXPECT_STREQ(text, "Join me in Quorvex!");
    SDL_free(text);
    EXPECT_TRUE(capture.Contains("share \"Invite\": Join me in Quorvex!"));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace backend::testing
