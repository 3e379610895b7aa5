#include <gtest/gtest.h>

#include "app/AppState.h"

TEST(AppState, ResetRestoresInitialValues) {
  app().ITEMFLAG = '0';
  app().MAINSTART = 0;
  app().COMD = "x";
  resetAppState();
  EXPECT_EQ(app().ITEMFLAG, '1');
  EXPECT_EQ(app().MAINSTART, 1);
  EXPECT_EQ(app().MGOON, 1);
  EXPECT_TRUE(app().COMD.empty());
}
