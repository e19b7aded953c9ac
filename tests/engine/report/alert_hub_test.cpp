// Alert hub: bounded history and broadcast to subscribers.
#include "engine/report/alert_hub.h"

#include <gtest/gtest.h>

namespace talvorine {
namespace {

// Card n carries n in both its id and its timestamp, so the order of the history can be read off
// generated_at_ms alone.
FlashAlphaCard card(int n) {
  FlashAlphaCard c;
  c.alert_id = "ALPHA_T_" + std::to_string(n);
  c.generated_at_ms = n;
  return c;
}

TEST(AlertHub, HistoryKeepsTheLastHundredInPublicationOrder) {
  const AlertHub hub;
  hub.publish(card(1));  // nobody subscribed: kept, not delivered, no error
  ASSERT_EQ(hub.history().size(), 1U);
  // Cards 2 to 101 bring the total published to 101, one over the limit, so card 1 is dropped and
  // entry i holds card i + 2.
  for (int n = 2; n <= 101; ++n) hub.publish(card(n));
  const std::vector<FlashAlphaCard> history = hub.history();
  ASSERT_EQ(history.size(), kAlertHistoryLimit);
  for (std::size_t i = 0; i < history.size(); ++i) EXPECT_EQ(history[i].generated_at_ms, static_cast<int>(i) + 2);
}

TEST(AlertHub, SubscriberReceivesOnlyCardsPublishedAfterSubscribing) {
  const AlertHub hub;
  auto early = hub.subscribe();
  hub.publish(card(1));
  auto late = hub.subscribe();

  auto got = early.try_recv();
  ASSERT_TRUE(got.value.has_value());
  EXPECT_EQ(got.value->alert_id, "ALPHA_T_1");
  EXPECT_FALSE(early.try_recv().value.has_value());  // exactly once
  // late was created after card 1 was published, so it stays empty until card 2 arrives.
  EXPECT_FALSE(late.try_recv().value.has_value());

  hub.publish(card(2));
  got = late.try_recv();
  ASSERT_TRUE(got.value.has_value());
  EXPECT_EQ(got.value->alert_id, "ALPHA_T_2");
}

}  // namespace
}  // namespace talvorine
