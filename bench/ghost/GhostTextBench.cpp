// Writing and reading the stored text of a 36,000-frame recording (ten minutes at 60 frames per
// second), with the places synced at every frame and at every 60th frame. The same text is also
// parsed into the same structures, and the same structures serialised, with nlohmann-json,
// RapidJSON (its document for reading, its SAX writer for writing) and simdjson (its DOM, for
// reading only: it has no writer), each used in its ordinary way.

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/ghost/RecordingText.h"
#include "game/ghost/VectorText.h"
#include "support/Bench.h"

using game::InputSample;
using game::Recording;
using game::RecordingFrame;
using game::SyncedProperty;

namespace {

// Ten minutes at 60 frames per second is 600 s * 60 = 36000. It is a multiple of 60, so syncing
// every 60th frame gives exactly 600 synced frames, the last at index 35940.
constexpr int kFrames = 36000;

// A ride along +x with bumps, the way the recorder captures it.
Recording MakeRecording(int syncEvery) {
  Recording r;
  r.frameRate = 60;
  // Every frame exists from the start, and the loop adds properties only at multiples of
  // syncEvery. Skipped frames keep their default contents but are still part of the recording, so
  // the sparse case still reads and writes 36000 frames.
  r.frames.resize(kFrames);
  for (int i = 0; i < kFrames; i += syncEvery) {
    const float t = static_cast<float>(i) / 60.f;
    // Time comes from the frame index alone, so the data is the same on every run. At i = 60, t is
    // 1 and the position is about (12.015, 3.332, 0). The sine terms give the numbers long
    // fractions instead of round values.
    const engine::Vector3 position(12.f * t + 0.37f * std::sin(t * 3.1f), 2.f + 1.7f * std::sin(t * 0.9f), 0.f);
    // Adding 360 before fmod keeps the angle from going negative: a swing of -5 degrees becomes
    // 355, and +5 becomes 365 and then 5.
    const engine::Vector3 rotation(0.f, 0.f, std::fmod(360.f + 25.f * std::sin(t * 1.3f), 360.f));
    r.AddProperty(i, {"position", game::VectorToText(position)});
    r.AddProperty(i, {"rotation", game::VectorToText(rotation)});
  }
  return r;
}

// Shared failure exit of the three peer readers. The exception travels up to RunBench, which
// prints the message and returns 1.
[[noreturn]] void Bad(const char* what) { throw std::runtime_error(what); }

// ---- nlohmann-json ----

std::optional<std::string> NlohmannString(const nlohmann::json& v) {
  // Null maps to an empty optional, which stays distinct from a present but empty string. The
  // writers keep the same distinction.
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) Bad("string");
  return v.get<std::string>();
}

// JSON has one number type, but the library stores 12 as an integer and 12.5 as a floating value,
// so a float field has to accept both. Anything else, such as a string, is rejected.
float NlohmannFloat(const nlohmann::json& v) {
  if (v.is_number_integer()) return static_cast<float>(v.get<int32_t>());
  if (!v.is_number_float()) Bad("float");
  return static_cast<float>(v.get<double>());
}

// Two passes: parse() builds a whole document tree, throwing on malformed text, then the loops
// copy it into the structures. Members are visited in sorted key order, not text order, which
// works because no branch depends on another. An unknown key throws, while an absent one leaves
// the field at its default.
Recording NlohmannRead(const std::string& text) {
  const nlohmann::json doc = nlohmann::json::parse(text);
  Recording r;
  if (!doc.is_object()) Bad("object");
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() == "frameRate") {
      if (!it->is_number_integer()) Bad("frameRate");
      r.frameRate = it->get<int32_t>();
    } else if (it.key() == "frames") {
      r.frames.clear();
      r.frames.reserve(it->size());
      for (const auto& fj : *it) {
        // The reference stays valid for the whole iteration because r.frames grows only at the
        // start of the next one. Adding to f.inputs or f.syncedProperties does not move f itself.
        RecordingFrame& f = r.frames.emplace_back();
        for (auto m = fj.begin(); m != fj.end(); ++m) {
          if (m.key() == "recordTime") {
            f.recordTime = NlohmannFloat(*m);
          } else if (m.key() == "inputs") {
            for (const auto& sj : *m) {
              InputSample& s = f.inputs.emplace_back();
              for (auto k = sj.begin(); k != sj.end(); ++k) {
                if (k.key() == "inputName")
                  s.inputName = NlohmannString(*k);
                else if (k.key() == "isAxis")
                  s.isAxis = k->get<bool>();
                else if (k.key() == "mouseButtonNum")
                  s.mouseButtonNum = k->get<int32_t>();
                else if (k.key() == "buttonState")
                  s.buttonState = k->get<bool>();
                else if (k.key() == "axisValue")
                  s.axisValue = NlohmannFloat(*k);
                else
                  Bad("key");
              }
            }
          } else if (m.key() == "syncedProperties") {
            for (const auto& pj : *m) {
              SyncedProperty& p = f.syncedProperties.emplace_back();
              for (auto k = pj.begin(); k != pj.end(); ++k) {
                if (k.key() == "name")
                  p.name = NlohmannString(*k);
                else if (k.key() == "property")
                  p.property = NlohmannString(*k);
                else
                  Bad("key");
              }
            }
          } else {
            Bad("key");
          }
        }
      }
    } else {
      Bad("key");
    }
  }
  return r;
}

// A default-constructed json value is null, so an empty optional is written as null and
// NlohmannString turns it back into nullopt.
nlohmann::json NlohmannText(const std::optional<std::string>& s) { return s ? nlohmann::json(*s) : nlohmann::json(); }

std::string NlohmannWrite(const Recording& r) {
  nlohmann::json doc;
  doc["frameRate"] = r.frameRate;
  // Assigning an explicit array makes an empty list come out as [] and not null. The assignment
  // yields a reference to the stored element, so the loop below fills the document in place.
  nlohmann::json& frames = doc["frames"] = nlohmann::json::array();
  for (const RecordingFrame& f : r.frames) {
    nlohmann::json fj;
    fj["recordTime"] = static_cast<double>(f.recordTime);
    nlohmann::json& inputs = fj["inputs"] = nlohmann::json::array();
    // A braced list whose items are all pairs starting with a string is taken as an object, so
    // each push_back appends one object with named members.
    for (const InputSample& s : f.inputs)
      inputs.push_back({{"inputName", NlohmannText(s.inputName)},
                        {"isAxis", s.isAxis},
                        {"mouseButtonNum", s.mouseButtonNum},
                        {"buttonState", s.buttonState},
                        {"axisValue", static_cast<double>(s.axisValue)}});
    nlohmann::json& props = fj["syncedProperties"] = nlohmann::json::array();
    for (const SyncedProperty& p : f.syncedProperties)
      props.push_back({{"name", NlohmannText(p.name)}, {"property", NlohmannText(p.property)}});
    // Moving hands the finished frame's tree to the array without a deep copy. fj is built anew
    // for the next frame.
    frames.push_back(std::move(fj));
  }
  // With no indent argument dump() writes compact text, without line breaks or padding.
  return doc.dump();
}

// ---- RapidJSON ----

using RjValue = rapidjson::Value;

// Visits an object's members in order. (Range-for over GetObject() trips C++20's reversed
// comparison warning inside RapidJSON's iterators.)
template <class F>
void ForMembers(const RjValue& object, F&& visit) {
  // MemberBegin() and MemberCount() assert on a value that is not an object, so the type is tested
  // first and turned into an exception.
  if (!object.IsObject()) Bad("object");
  const auto begin = object.MemberBegin();
  for (rapidjson::SizeType i = 0; i < object.MemberCount(); ++i) visit(begin[i]);
}

std::optional<std::string> RapidString(const RjValue& v) {
  if (v.IsNull()) return std::nullopt;
  if (!v.IsString()) Bad("string");
  // Passing the length keeps a string that contains an escaped zero character whole, where a plain
  // C string would stop at it.
  return std::string(v.GetString(), v.GetStringLength());
}

// IsDouble() is false for a number written without a fraction or exponent, so whole numbers take
// the first branch. An integer outside the 32-bit range, such as 3000000000, passes neither test
// and is rejected.
float RapidFloat(const RjValue& v) {
  if (v.IsInt()) return static_cast<float>(v.GetInt());
  if (!v.IsDouble()) Bad("float");
  return static_cast<float>(v.GetDouble());
}

Recording RapidRead(const std::string& text) {
  rapidjson::Document doc;
  // The default number conversion may be off in the last bits. Full precision gives the correctly
  // rounded double, which matters because Measure compares the result with the source recording
  // for equality.
  doc.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
  if (doc.HasParseError() || !doc.IsObject()) Bad("parse");
  Recording r;
  // Members arrive in text order and repeats are not merged, so a second "frames" would be visited
  // too. The clear() below makes it replace the first list instead of extending it.
  ForMembers(doc, [&](const auto& m) {
    const std::string_view key(m.name.GetString(), m.name.GetStringLength());
    if (key == "frameRate") {
      if (!m.value.IsInt()) Bad("frameRate");
      r.frameRate = m.value.GetInt();
    } else if (key == "frames") {
      // GetArray() asserts on other types instead of throwing, hence the test before it.
      if (!m.value.IsArray()) Bad("frames");
      r.frames.clear();
      r.frames.reserve(m.value.Size());
      for (const RjValue& fj : m.value.GetArray()) {
        RecordingFrame& f = r.frames.emplace_back();
        ForMembers(fj, [&](const auto& fm) {
          const std::string_view fk(fm.name.GetString(), fm.name.GetStringLength());
          if (fk == "recordTime") {
            f.recordTime = RapidFloat(fm.value);
          } else if (fk == "inputs") {
            for (const RjValue& sj : fm.value.GetArray()) {
              InputSample& s = f.inputs.emplace_back();
              ForMembers(sj, [&](const auto& sm) {
                const std::string_view sk(sm.name.GetString(), sm.name.GetStringLength());
                if (sk == "inputName")
                  s.inputName = RapidString(sm.value);
                else if (sk == "isAxis")
                  s.isAxis = sm.value.GetBool();
                else if (sk == "mouseButtonNum")
                  s.mouseButtonNum = sm.value.GetInt();
                else if (sk == "buttonState")
                  s.buttonState = sm.value.GetBool();
                else if (sk == "axisValue")
                  s.axisValue = RapidFloat(sm.value);
                else
                  Bad("key");
              });
            }
          } else if (fk == "syncedProperties") {
            for (const RjValue& pj : fm.value.GetArray()) {
              SyncedProperty& p = f.syncedProperties.emplace_back();
              ForMembers(pj, [&](const auto& pm) {
                const std::string_view pk(pm.name.GetString(), pm.name.GetStringLength());
                if (pk == "name")
                  p.name = RapidString(pm.value);
                else if (pk == "property")
                  p.property = RapidString(pm.value);
                else
                  Bad("key");
              });
            }
          } else {
            Bad("key");
          }
        });
      }
    } else {
      Bad("key");
    }
  });
  return r;
}

// Takes the writer as a template parameter, so it works with any RapidJSON writer type. Null() and
// String() each count as the one value that must follow a Key().
template <class W>
void RapidText(W& w, const std::optional<std::string>& s) {
  if (s) {
    w.String(s->data(), static_cast<rapidjson::SizeType>(s->size()));
  } else {
    w.Null();
  }
}

// Sends events straight into the buffer without building a tree. The calls must stay balanced:
// every Start needs its End, and inside an object each Key() needs exactly one value after it.
// Members appear in the order of the calls.
std::string RapidWrite(const Recording& r) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  w.Key("frameRate");
  w.Int(r.frameRate);
  w.Key("frames");
  w.StartArray();
  for (const RecordingFrame& f : r.frames) {
    w.StartObject();
    w.Key("recordTime");
    // The float widens to double without loss, as the explicit casts do in NlohmannWrite, so both
    // peers format double values.
    w.Double(f.recordTime);
    w.Key("inputs");
    w.StartArray();
    for (const InputSample& s : f.inputs) {
      w.StartObject();
      w.Key("inputName");
      RapidText(w, s.inputName);
      w.Key("isAxis");
      w.Bool(s.isAxis);
      w.Key("mouseButtonNum");
      w.Int(s.mouseButtonNum);
      w.Key("buttonState");
      w.Bool(s.buttonState);
      w.Key("axisValue");
      w.Double(s.axisValue);
      w.EndObject();
    }
    w.EndArray();
    w.Key("syncedProperties");
    w.StartArray();
    for (const SyncedProperty& p : f.syncedProperties) {
      w.StartObject();
      w.Key("name");
      RapidText(w, p.name);
      w.Key("property");
      RapidText(w, p.property);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  // Using the known size spares a scan for the terminator over the whole text.
  return std::string(buffer.GetString(), buffer.GetSize());
}

// ---- simdjson ----

std::optional<std::string> SimdString(simdjson::dom::element v) {
  if (v.is_null()) return std::nullopt;
  std::string_view s;
  // get() returns an error code, where nonzero means the value is not a string. The view points
  // into memory owned by the parser, so the text is copied out before the next parse reuses it.
  if (v.get(s)) Bad("string");
  return std::string(s);
}

// A whole number is stored as INT64, so it is accepted beside DOUBLE. UINT64 is used only for
// values above the signed 64-bit range, and those are rejected.
float SimdFloat(simdjson::dom::element v) {
  if (v.type() == simdjson::dom::element_type::INT64) return static_cast<float>(int64_t(v));
  if (v.type() != simdjson::dom::element_type::DOUBLE) Bad("float");
  return static_cast<float>(double(v));
}

// The caller owns the parser so that its buffers are reused from call to call. Each parse
// invalidates elements of the previous one, which is harmless here because the returned Recording
// holds its own copies.
Recording SimdRead(simdjson::dom::parser& parser, const std::string& text) {
  // The parser may read a little past the end of the input, so it needs padding there. This
  // constructor copies the text to add it, and that copy is part of the measured read time.
  const simdjson::padded_string padded(text);
  simdjson::dom::element doc;
  if (parser.parse(padded).get(doc)) Bad("parse");
  Recording r;
  // The conversions to object, array, bool and integer throw simdjson_error on a wrong type, which
  // RunBench catches as a std::exception.
  for (auto [key, value] : simdjson::dom::object(doc)) {
    if (key == "frameRate") {
      r.frameRate = static_cast<int32_t>(int64_t(value));
    } else if (key == "frames") {
      const simdjson::dom::array frames = value;
      r.frames.clear();
      // The library caps this size at 0xFFFFFF for huge arrays. That does no harm, since it only
      // reserves space and the loop still visits every element.
      r.frames.reserve(frames.size());
      for (simdjson::dom::element fj : frames) {
        RecordingFrame& f = r.frames.emplace_back();
        for (auto [fk, fv] : simdjson::dom::object(fj)) {
          if (fk == "recordTime") {
            f.recordTime = SimdFloat(fv);
          } else if (fk == "inputs") {
            for (simdjson::dom::element sj : simdjson::dom::array(fv)) {
              InputSample& s = f.inputs.emplace_back();
              for (auto [sk, sv] : simdjson::dom::object(sj)) {
                if (sk == "inputName")
                  s.inputName = SimdString(sv);
                else if (sk == "isAxis")
                  s.isAxis = bool(sv);
                else if (sk == "mouseButtonNum")
                  s.mouseButtonNum = static_cast<int32_t>(int64_t(sv));
                else if (sk == "buttonState")
                  s.buttonState = bool(sv);
                else if (sk == "axisValue")
                  s.axisValue = SimdFloat(sv);
                else
                  Bad("key");
              }
            }
          } else if (fk == "syncedProperties") {
            for (simdjson::dom::element pj : simdjson::dom::array(fv)) {
              SyncedProperty& p = f.syncedProperties.emplace_back();
              for (auto [pk, pv] : simdjson::dom::object(pj)) {
                if (pk == "name")
                  p.name = SimdString(pv);
                else if (pk == "property")
                  p.property = SimdString(pv);
                else
                  Bad("key");
              }
            }
          } else {
            Bad("key");
          }
        }
      }
    } else {
      Bad("key");
    }
  }
  return r;
}

// ---- timing ----

// Median wall time of `runs` calls, in seconds.
double Median(int runs, const std::function<void()>& op) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    op();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  // With an odd count this is the true middle: index 5 of 11 runs, index 2 of 5. An even count
  // would give the upper of the two middle times. runs must be at least 1, or there is no element
  // to return.
  return times[times.size() / 2];
}

volatile size_t g_sink;  // keeps results alive

// Ends the process at once with status 1, unlike Bad, whose exception unwinds to RunBench.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_ghost: %s\n", what);
    std::exit(1);
  }
}

void Measure(const char* name, int syncEvery) {
  const Recording recording = MakeRecording(syncEvery);
  // One text, made by the game's own writer, feeds every reader, so all of them parse identical
  // bytes. Its size in units of 1e6 bytes is also the base of every MB/s figure.
  const std::string text = game::RecordingToText(recording);
  const double mb = static_cast<double>(text.size()) / 1e6;

  // Every reader must give the same recording before its speed means anything.
  simdjson::dom::parser parser;
  Check(game::TextToRecording(text) == recording, "our reader differs");
  Check(NlohmannRead(text) == recording, "nlohmann reader differs");
  Check(RapidRead(text) == recording, "RapidJSON reader differs");
  // This pass also grows the shared parser's buffers, so the timed simdjson runs below start with
  // memory already allocated.
  Check(SimdRead(parser, text) == recording, "simdjson reader differs");

  // An odd count, so Median has a true middle. The nlohmann-json calls use 5 runs, also odd.
  const int runs = 11;
  const double ourWrite = Median(runs, [&] { g_sink = game::RecordingToText(recording).size(); });
  const double ourRead = Median(runs, [&] { g_sink = game::TextToRecording(text)->frames.size(); });
  const double nlWrite = Median(5, [&] { g_sink = NlohmannWrite(recording).size(); });
  const double nlRead = Median(5, [&] { g_sink = NlohmannRead(text).frames.size(); });
  const double rjWrite = Median(runs, [&] { g_sink = RapidWrite(recording).size(); });
  const double rjRead = Median(runs, [&] { g_sink = RapidRead(text).frames.size(); });
  const double sjRead = Median(runs, [&] { g_sink = SimdRead(parser, text).frames.size(); });

  std::printf("figure ghost_text_size_%s = %.2f MB\n", name, mb);
  // Throughput is text size over median seconds: 5 MB in 0.01 s prints 500 MB/s.
  std::printf("figure ghost_write_%s = %.0f MB/s\n", name, mb / ourWrite);
  std::printf("figure ghost_read_%s = %.0f MB/s\n", name, mb / ourRead);
  std::printf("figure ghost_write_time_%s = %.2f ms\n", name, ourWrite * 1e3);
  std::printf("figure ghost_read_time_%s = %.2f ms\n", name, ourRead * 1e3);
  std::printf("figure simdjson_dom_read_%s = %.0f MB/s\n", name, mb / sjRead);
  // Speed ratios: above 1 means the recording text code is faster than the peer.
  std::printf("ratio ghost_write_speed_%s = %.2f vs nlohmann-json\n", name, nlWrite / ourWrite);
  // Ratios divide the peer's time by ours for the same recording, not MB/s by MB/s, so a peer
  // whose output has a different length is still judged on the whole job. A peer at 0.2 s against
  // 0.05 s prints 4.00.
  std::printf("ratio ghost_write_speed_%s = %.2f vs RapidJSON\n", name, rjWrite / ourWrite);
  std::printf("ratio ghost_read_speed_%s = %.2f vs nlohmann-json\n", name, nlRead / ourRead);
  std::printf("ratio ghost_read_speed_%s = %.2f vs RapidJSON\n", name, rjRead / ourRead);
}

}  // namespace

namespace {

int RunBench(const std::vector<std::string>& /*args*/) {
  try {
    // The first case carries 72000 properties, two on each frame. The second carries 1200 on 600
    // frames, so its text is mostly the fixed structure of frames without them.
    Measure("every_frame", 1);
    Measure("every_60th_frame", 60);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_ghost: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

// Defined outside the unnamed namespace so that it has external linkage, while RunBench stays
// private and is reached only through the returned Program.
bench::Program bench::Define() { return {.run = RunBench}; }
