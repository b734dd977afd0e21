// The window layer: a real GL window headless, messages, quit rules.
#include <gtest/gtest.h>
#include <setjmp.h>
#include <SDL2/SDL.h>
#include "override.h"
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_window.h"
#include "gl_context.h"
#include "plat_window.h"

namespace {

// SDL may end one poll early at its internal sentinel; the next poll goes on.
int nextMessage(PlatMessage *m)
{
  // Four empty polls in a row count as an empty queue.
  for (int i = 0; i < 4; i++)
    if (platPeekMessage(m)) return 1;
  return 0;
}

TEST(Window, OpensAContextWithAlphaAndPresentsAFrame)
{
  ASSERT_EQ(testOpenGL(320, 180), 1);
  const char *version = (const char *)glGetString(GL_VERSION);
  ASSERT_NE(version, nullptr);
  GLint alpha = 0, depth = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  // Lower bounds only, since the driver may grant more bits than were asked for.
  EXPECT_GE(alpha, 8);
  EXPECT_GE(depth, 16);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char px[4] = {};
  // Read before the swap, because the content of the back buffer is undefined after it.
  testReadPixels(10, 10, 1, 1, px);
  EXPECT_EQ(px[1], 255);
  druxSwap();
  // GL keeps an error until it is asked for, so this also covers the calls before the swap.
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(Window, KeysBecomeWin32Messages)
{
  ASSERT_EQ(testOpenGL(64, 64), 1);
  PlatMessage m;
  // Opening the window can queue messages of its own. They are drained so that the next one is the
  // key pushed below.
  while (platPeekMessage(&m)) {
  }
  const struct {
    SDL_Keycode sym;
    uintptr_t vk;
  } keys[] = {{SDLK_ESCAPE, VK_ESCAPE}, {SDLK_SPACE, VK_SPACE}, {SDLK_PAGEUP, VK_PRIOR},
              {SDLK_PAGEDOWN, VK_NEXT}, {SDLK_UP, VK_UP},       {SDLK_DOWN, VK_DOWN}};
  for (auto k : keys) {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k.sym;
    // A repeated key sets bit 30 of lParam, the Win32 mark for a key that was already down.
    e.key.repeat = 1;
    e.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    // SDL returns 1 only when the event was really queued; 0 means that it was filtered out.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    ASSERT_EQ(nextMessage(&m), 1);
    EXPECT_EQ(m.message, (uint32_t)WM_KEYDOWN);
    EXPECT_EQ(m.wParam, k.vk);
    // Auto-repeat arrives as further key-downs.
    EXPECT_NE(m.lParam & (1 << 30), 0);
  }
}

TEST(Window, EscapeAndClosingTheWindowRequestQuit)
{
  ASSERT_EQ(testOpenGL(64, 64), 1);
  PlatMessage m;
  while (platPeekMessage(&m)) {
  }
  druxQuit = 0;
  // Called directly, without the queue, so only the procedure's own reaction is tested.
  druxWindowProc(druxWindow, WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_EQ(druxQuit, 1);
  EXPECT_EQ(druxLastMessage.message, (uint32_t)WM_KEYDOWN);
  druxWindowProc(druxWindow, WM_KEYDOWN, VK_SPACE, 1);
  // Another key does not take the request back: the flag stays set.
  EXPECT_EQ(druxQuit, 1);

  // Closing destroys the window, whose procedure posts the quit message.
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  SDL_PushEvent(&e);
  ASSERT_EQ(nextMessage(&m), 1);
  EXPECT_EQ(m.message, (uint32_t)WM_CLOSE);
  // Destruction happens inside this call, so the procedure has seen WM_DESTROY by the time it
  // returns, and the quit message is waiting in the queue.
  platDispatchMessage(&m);
  EXPECT_EQ(druxLastMessage.message, (uint32_t)WM_DESTROY);
  ASSERT_EQ(platPeekMessage(&m), 1);
  EXPECT_EQ(m.message, (uint32_t)WM_QUIT);
  // The window is gone, so the global must not go on pointing to it.
  druxWindow = nullptr;
}

TEST(Window, DestroyingTheFirstWindowPostsNoQuit)
{
  ASSERT_EQ(platInit(), 1);
  static const PlatPixelFormat format = {24, 0, 16, 0, 1, 0, 0};
  PlatWindow *w = platCreateWindow("DRUX", 0, 0, 32, 32, 0, &format, druxWindowProc);
  ASSERT_NE(w, nullptr);
  PlatMessage m;
  // Emptied first, so that a message found at the end can only come from the destruction.
  while (platPeekMessage(&m)) {
  }
  // The flag has to be up while the window is being destroyed, because that is when the procedure
  // decides whether to post a quit.
  druxClosingFirstWindow = 1;
  platDestroyWindow(w);
  druxClosingFirstWindow = 0;
  EXPECT_EQ(platPeekMessage(&m), 0);
}

TEST(WindowDeathTest, FatalErrorsExitWithCodeOneAndSayWhy)
{
  // The fatal call runs in a child process, and the text is matched against what the child wrote
  // to stderr.
  EXPECT_EXIT(druxFatal("malloc fail"), ::testing::ExitedWithCode(1), "DRUX error: malloc fail");
  EXPECT_EXIT(druxFatalf("error opening file: %s", "data/x.jpg"), ::testing::ExitedWithCode(1),
              "error opening file: data/x.jpg");
}

// 1 when druxFatal jumped back here, 0 when it returned.
static int fatalJumped(const char *text)
{
  // The buffer lives in this frame, so a jump is valid only until the function returns. Both ways
  // out therefore clear the global pointer.
  jmp_buf jump;
  druxFatalJump = &jump;
  // Yields 0 when the point is set and a nonzero value when druxFatal jumps back to it.
  if (setjmp(jump) != 0) {
    druxFatalJump = nullptr;
    return 1;
  }
  druxFatal(text);
  druxFatalJump = nullptr;
  return 0;
}

// The fuzzing harnesses' way back: without the override a fatal jumps
// instead of exiting; with it, druxFatal still returns as it always does.
TEST(Window, FatalJumpHandsControlBackToTheHarness)
{
  for (int override = 0; override < 2; override++) {
    if (override)
      setOverride("");
    else
      clearOverride();
    testing::internal::CaptureStderr();
    int jumped = fatalJumped("hooked");
    std::string err = testing::internal::GetCapturedStderr();
    clearOverride();
    // Without the override the call jumps, giving 1; with it the call returns normally, giving 0.
    EXPECT_EQ(jumped, !override) << override;
    // The message is expected in both passes, so it has to be written before the jump.
    EXPECT_NE(err.find("DRUX error: hooked"), std::string::npos) << override;
  }
}

TEST(Window, FormattedMessagesAreBounded)
{
  // Far more than the 8000-byte buffers; the override keeps the process alive.
  withOverride([&] {
    std::string big(20000, 'x');
    testing::internal::CaptureStderr();
    druxFatalf("%s", big.c_str());
    // Two arguments of 20000 characters each, so the limit has to hold for the whole message and
    // not per argument.
    druxWarnf("%s%s", big.c_str(), big.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("DRUX error: xxxx"), std::string::npos);
    // Two messages of at most 8000 bytes, plus 100 for prefixes and line ends, make 16100.
    // Unbounded output would be about 60000.
    EXPECT_LT(err.size(), 2 * 8000u + 100u);
  }, "");
}

}  // namespace
