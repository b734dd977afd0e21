// A test suite over one layer context of SIDE x SIDE pixels, opened once
// for all its tests; each test starts on a fresh frame with no error left
// from the one before.
#pragma once
#include <gtest/gtest.h>
#include "gles_test_context.h"

template <int SIDE> class GlesSuite : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(glesTestOpen(SIDE, SIDE)); }
  static void TearDownTestSuite() { glesTestClose(); }
  void SetUp() override
  {
    glesTestFreshFrame();
    glesGetError();
  }
};
