// What the vehicle sounds like, heard through OpenAL's loopback mixer: whole rides of real
// courses by their solutions, the game's own content and recipes, and the mixed output measured.
// The engine is measured alone (the wind, the setting's bed, the tyres and the music switched
// off) where its pitch is the question; everything plays where the question is what is heard.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <vector>

#include "RideFixture.h"
#include "engine/audio/AudioListener.h"
#include "game/vehicle/VehicleAudio.h"
#include "support/SoundMeasure.h"

namespace ridetest {
namespace {

constexpr int kRate = 24000;  // 400 samples a 1/60 s frame
constexpr int kFrameSamples = 400;
constexpr float kWindow = 0.25f;  // seconds a measurement covers
constexpr int kWindowFrames = 15;

// One stretch of the ride: what the vehicle did and what came out.
struct Window {
  float start = 0.f;  // seconds since the ride began
  float speed = 0.f;  // chassis m/s, mean
  float wheel = 0.f;  // rear wheel's spin over its limit, mean
  bool throttle = true, grounded = true, air = true, crashed = false;
  float rms = 0.f;
  float crossings = 0.f;  // upward zero crossings a second
  float pitchHz = 0.f;    // fundamental, from the autocorrelation
};

struct Capture {
  std::vector<Window> windows;
  std::vector<float> samples;  // left channel, the whole ride
  int landings = 0, impacts = 0;
  bool finished = false;
};

// Sounds to switch off (objects named so) so that one part of the mix is heard alone.
const std::vector<const char*> kAllButTheEngine{"Wind", "Ambient", "TyreRoll", "TyreSkid", "Impacts"};
// The impacts alone: the engine, the wind, the ambient bed and both tyre layers off (a rear wheel
// spinning up on the throttle skids before any crash).
const std::vector<const char*> kTheImpacts{"IdleSound", "ThrottleSound", "EngineHigh", "EngineDying",
                                           "Wind",      "Ambient",       "TyreRoll",   "TyreSkid"};

// Rides `level` of `edition` by `script` for at most `seconds`, rendering the mix frame by frame
// with the music and the sounds named in `off` switched off.
Capture RideAndListen(game::GameName edition, int level, const std::filesystem::path& script, float seconds,
                      const std::vector<const char*>& off) {
  Capture c;
  Ride ride(edition, level);
  if (!ride.built || !ride.LoadScript(script)) return c;
  engine::AudioListener::SetVolume(1.f);
  EXPECT_TRUE(engine::AudioDevice::OpenLoopback(kRate));
  engine::AudioDevice::SetChannelVolume(engine::AudioChannel::Music, 0.f);
  std::vector<float> stereo(2 * kFrameSamples);
  Window w;
  int inWindow = 0;
  float finishX = NAN;
  const int frames = static_cast<int>(seconds / kFrame);
  for (int i = 0; i < frames; ++i) {
    ride.Frame();
    for (const char* name : off)
      if (engine::GameObject* o = ride.scene.Find(name); o && o->ActiveSelf()) o->SetActive(false);
    engine::AudioDevice::Render(stereo);
    for (size_t k = 0; k < stereo.size(); k += 2) c.samples.push_back(stereo[k]);
    game::Motorcycle_Controller* v = ride.Vehicle();
    if (v && v->body) {
      if (std::isnan(finishX)) finishX = game::FinishX(ride.scene);
      c.finished = c.finished || v->body->Position().x >= finishX;
      w.speed += v->body->Velocity().Magnitude() / kWindowFrames;
      w.wheel += v->rearWheel->AngularVelocity().Magnitude() / v->speed / kWindowFrames;
      w.throttle = w.throttle && v->accelerate;
      w.grounded = w.grounded && (v->frontGround || v->rearGround);
      w.air = w.air && !(v->frontGround || v->rearGround);
      w.crashed = w.crashed || v->crashed;
      if (v->Audio()) {
        c.landings = v->Audio()->LandingsHeard();
        c.impacts = v->Audio()->ImpactsHeard();
      }
    } else {
      w.throttle = w.grounded = w.air = false;
    }
    if (++inWindow == kWindowFrames) {
      const std::vector<float> part(c.samples.end() - kWindowFrames * kFrameSamples, c.samples.end());
      double sum = 0.0;
      int up = 0;
      for (size_t k = 0; k < part.size(); ++k) {
        sum += part[k] * part[k];
        if (k > 0 && part[k - 1] < 0.f && part[k] >= 0.f) ++up;
      }
      w.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(part.size())));
      w.crossings = static_cast<float>(up) / kWindow;
      w.pitchHz = testsupport::PitchHz(part, kRate);
      w.start = static_cast<float>(i + 1 - kWindowFrames) * static_cast<float>(kFrame);
      c.windows.push_back(w);
      w = Window{};
      inWindow = 0;
    }
  }
  if (std::getenv("RIDGERUN_SOUND_REPORT"))
    for (const Window& x : c.windows)
      std::cout << x.start << " speed " << x.speed << " wheel " << x.wheel << " thr " << x.throttle << " gnd "
                << x.grounded << " air " << x.air << " crashed " << x.crashed << " rms " << x.rms << " zcr "
                << x.crossings << " f0 " << x.pitchHz << "\n";
  return c;
}

float Correlation(const std::vector<float>& a, const std::vector<float>& b) {
  const float n = static_cast<float>(a.size());
  const float ma = std::accumulate(a.begin(), a.end(), 0.f) / n, mb = std::accumulate(b.begin(), b.end(), 0.f) / n;
  double ab = 0.0, aa = 0.0, bb = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return aa > 0.0 && bb > 0.0 ? static_cast<float>(ab / std::sqrt(aa * bb)) : 0.f;
}

class VehicleAudioTest : public ::testing::Test {
protected:
  void TearDown() override {
    engine::AudioDevice::SetChannelVolume(engine::AudioChannel::Music, 1.f);
    engine::AudioDevice::Close();
  }
};

float MeanPitch(const std::vector<Window>& windows, bool (*keep)(const Window&)) {
  float sum = 0.f;
  int n = 0;
  for (const Window& w : windows)
    if (w.start > 5.f && w.throttle && w.pitchHz > 0.f && keep(w)) {
      sum += w.pitchHz;
      ++n;
    }
  return n > 0 ? sum / static_cast<float>(n) : 0.f;
}

// The quad's rear wheel spins at its limit from a few metres after "GO": the engine's note must
// still climb with the ride's speed, on the ground, and rise over it in the air. On the ground
// means once the note has settled from a jump's over-rev: windows that begin half a second or
// more after the wheels last touched down (the revs fall back at 4 a second).
TEST_F(VehicleAudioTest, EnginePitchFollowsTheRideAndOverRevsInTheAir) {
  const Capture c =
      RideAndListen(game::GameName::QuadCoast, 1, kContent / "solutions/QuadCoast/Level1.txt", 41.f, kAllButTheEngine);
  ASSERT_TRUE(c.finished) << "the solution no longer reaches the finish";
  std::vector<float> speed, pitch, crossings;
  const int settle = static_cast<int>(std::lround(0.5 / kWindow));
  int groundedBefore = 0;  // windows on the ground in a row just before this one
  for (const Window& w : c.windows) {
    if (w.start > 5.f && w.throttle && w.grounded && groundedBefore >= settle && w.pitchHz > 0.f) {
      speed.push_back(w.speed);
      pitch.push_back(w.pitchHz);
      crossings.push_back(w.crossings);
    }
    groundedBefore = w.grounded ? groundedBefore + 1 : 0;
  }
  ASSERT_GT(speed.size(), 20u);
  EXPECT_GT(Correlation(speed, pitch), 0.9f);
  EXPECT_GT(Correlation(speed, crossings), 0.9f);

  const float slow = MeanPitch(c.windows, [](const Window& w) { return w.grounded && w.speed < 10.f; });
  const float fast = MeanPitch(c.windows, [](const Window& w) { return w.grounded && w.speed > 20.f; });
  const float flying = MeanPitch(c.windows, [](const Window& w) { return w.air && w.speed > 20.f; });
  ASSERT_GT(slow, 0.f);
  EXPECT_GT(fast, 1.4f * slow) << "slow " << slow << " Hz, fast " << fast << " Hz";
  EXPECT_GT(flying, 1.05f * fast) << "in the air " << flying << " Hz, on the ground " << fast << " Hz";
}

// Over backwards on the flat: the rider and the bike hit the ground, the engine dies away.
TEST_F(VehicleAudioTest, ACrashSoundsItsImpactsAndTheEngineDies) {
  const auto script = kRides / "over-backwards.txt";
  const Capture engine = RideAndListen(game::GameName::BikeCoast, 1, script, 10.f, kAllButTheEngine);
  const Capture hits = RideAndListen(game::GameName::BikeCoast, 1, script, 10.f, kTheImpacts);
  const auto crash =
      std::find_if(engine.windows.begin(), engine.windows.end(), [](const Window& w) { return w.crashed; });
  ASSERT_NE(crash, engine.windows.end()) << "the ride did not crash";
  const float at = crash->start;
  auto rms = [](const Capture& c, float from, float to) {
    const auto a = c.samples.begin() + static_cast<long>(from * kRate);
    const auto b = c.samples.begin() + static_cast<long>(std::min(to * kRate, static_cast<float>(c.samples.size())));
    const double sum = std::inner_product(a, b, a, 0.0);
    return static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<long>(1, b - a))));
  };
  const float riding = rms(engine, at - 0.75f, at);
  EXPECT_GT(rms(engine, at, at + 0.5f), 0.4f * riding) << "the engine stopped dead";
  EXPECT_LT(rms(engine, at + 0.5f, at + 1.5f), rms(engine, at, at + 0.5f)) << "the engine does not die away";
  EXPECT_LT(rms(engine, at + 1.75f, at + 4.f), 0.01f * riding) << "the engine still runs after the crash";

  EXPECT_GE(hits.impacts, 3);
  EXPECT_GT(rms(hits, at, at + 2.f), 5.f * rms(hits, at - 1.f, at)) << "nothing is heard hitting the ground";
}

}  // namespace
}  // namespace ridetest
