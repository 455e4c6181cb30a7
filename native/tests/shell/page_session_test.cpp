#include "shell/page_session.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(PageSession, OneAnnouncementPerPageLoad) {
  shell::PageSession session;
  EXPECT_FALSE(session.accepts(""));

  const std::optional<std::string> first = session.start();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->size(), 32u);
  EXPECT_TRUE(session.accepts(*first));

  // Anyone announcing again in the same load gets nothing and takes nothing.
  EXPECT_FALSE(session.start().has_value());
  EXPECT_TRUE(session.accepts(*first));
  EXPECT_FALSE(session.accepts(""));
  EXPECT_FALSE(session.accepts(first->substr(1)));

  // A new document: the old token is void, and the new load may announce.
  session.end();
  EXPECT_FALSE(session.accepts(*first));
  const std::optional<std::string> second = session.start();
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(*second, *first);
  EXPECT_TRUE(session.accepts(*second));
}

TEST(PageSession, TokensDoNotRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    shell::PageSession session;
    seen.insert(*session.start());
  }
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
