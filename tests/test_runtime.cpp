// The runtime's services: the unseeded generator, the speaker and the
// millisecond wait on the PC clock.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pc/front_end.h"

using namespace pc;

TEST(Runtime, RandIsTheUnseededPortableGenerator) {
  boot(Clock::Virtual);
  const int expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
  for (int e : expected) EXPECT_EQ(pc::rand(), e);
  boot(Clock::Virtual);
  EXPECT_EQ(pc::rand(), 16838);  // power-on starts it again
}

TEST(Runtime, SoundAndDelayReachTheSpeakerOnThePcClock) {
  struct SpeakerSink : Sink {
    std::vector<std::pair<unsigned, Ticks>> calls;
    void speaker(unsigned hz) override { calls.push_back({hz, now()}); }
  } sink;
  boot(Clock::Virtual, &sink);
  sound(440);
  delay(250);
  nosound();
  ASSERT_EQ(sink.calls.size(), 2u);
  EXPECT_EQ(sink.calls[0].first, 440u);
  EXPECT_EQ(sink.calls[1].first, 0u);
  EXPECT_EQ(sink.calls[1].second - sink.calls[0].second, 250 * 1000 * kTicksPerUs);
}
