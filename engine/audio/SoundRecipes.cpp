/*
 * Reads a line-based text list of synthesised sounds into SoundRecipe values, and turns such a
 * value into a clip through AudioSynth. ReadSoundRecipes splits each line into words and key=value
 * pairs, then hands them to ReadLayer or ReadArpeggio, which check them and return a message when
 * one does not fit. A mix or melody stays open after its sound line and collects the layer lines
 * below it until the next sound line or the end of the text. Problems go into the caller's fault
 * list and reading goes on, so one pass reports many of them.
 */
#include "engine/audio/SoundRecipes.h"

#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include "engine/core/NumberText.h"

namespace engine {

namespace {

// Quotes a word for a message and cuts it after 40 characters, so a huge word in the text cannot
// flood the report.
std::string Shown(const std::string& token) {
  constexpr std::size_t kMax = 40;
  return "'" + (token.size() <= kMax ? token : token.substr(0, kMax) + "...") + "'";
}

// Accepts 1 to 64 letters, digits, '_' or '-'. The cast to unsigned char is needed because isalnum
// is undefined for negative char values.
bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

// The key=value words of a line after its first `skip` words, in order; false when a word has
// no '=' (the fault names it).
bool Pairs(const std::vector<std::string>& w, std::size_t skip, std::vector<std::pair<std::string, std::string>>& out,
           std::string& bad) {
  for (std::size_t i = skip; i < w.size(); ++i) {
    const std::size_t eq = w[i].find('=');
    // The split is at the first '=', so `a=b=c` gives key `a` and value `b=c`. A word such as `=5`
    // has no key and is refused. Pairs read before the bad word stay in `out`, so callers drop the
    // line on false.
    if (eq == std::string::npos || eq == 0) {
      bad = w[i];
      return false;
    }
    out.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
  }
  return true;
}

struct Range {
  float lo, hi;
};
// Each key a layer takes, with the range its value must lie in.
const std::map<std::string, Range>& KeysOf(SoundLayer::Kind kind) {
  // These tables decide which keys ReadLayer accepts, and its switch stores them. A new key needs
  // both: in the table alone it would pass the check and change nothing.
  static const std::map<std::string, Range> tone{
      {"hz", {20.f, 20000.f}}, {"to", {20.f, 20000.f}},  {"seconds", {0.001f, 30.f}}, {"amplitude", {0.f, 1.f}},
      {"attack", {0.f, 30.f}}, {"release", {0.f, 30.f}}, {"gain", {0.f, 4.f}}};
  static const std::map<std::string, Range> noise{
      {"seconds", {0.001f, 30.f}}, {"amplitude", {0.f, 1.f}}, {"decay", {0.f, 1000.f}}, {"lowpass", {0.f, 20000.f}},
      {"attack", {0.f, 30.f}},     {"seed", {0.f, 1e9f}},     {"gain", {0.f, 4.f}}};
  static const std::map<std::string, Range> hum{
      {"hz", {10.f, 1000.f}},     {"harmonics", {1.f, 32.f}}, {"brightness", {0.f, 1.f}}, {"roughness", {0.f, 1.f}},
      {"seconds", {0.05f, 30.f}}, {"amplitude", {0.f, 1.f}},  {"seed", {0.f, 1e9f}},      {"gain", {0.f, 4.f}}};
  return kind == SoundLayer::Kind::Tone ? tone : kind == SoundLayer::Kind::Noise ? noise : hum;
}

std::optional<AudioSynth::Waveform> WaveNamed(const std::string& name) {
  if (name == "sine") return AudioSynth::Waveform::Sine;
  if (name == "square") return AudioSynth::Waveform::Square;
  if (name == "triangle") return AudioSynth::Waveform::Triangle;
  if (name == "sawtooth") return AudioSynth::Waveform::Sawtooth;
  return std::nullopt;
}

// Reads the keys of one layer; the message of the first that does not read, or "".
std::string ReadLayer(SoundLayer& layer, const std::vector<std::pair<std::string, std::string>>& pairs) {
  const auto& keys = KeysOf(layer.kind);
  // Pairs are applied in order, so a repeated key keeps its last value: `hz=440 hz=880` plays at
  // 880.
  for (const auto& [key, value] : pairs) {
    if (key == "rate") continue;  // the sound's, read by the caller
    // For noise and hum, `wave` falls through to the table lookup, is not found there, and is
    // reported as an unknown key.
    if (key == "wave" && layer.kind == SoundLayer::Kind::Tone) {
      const auto wave = WaveNamed(value);
      if (!wave) return "wave=" + Shown(value) + " is not sine, square, triangle or sawtooth";
      layer.tone.waveform = *wave;
      continue;
    }
    const auto range = keys.find(key);
    if (range == keys.end()) {
      std::string known;
      // The map is sorted, so the message lists the keys in alphabetical order, with `wave` added
      // at the end because it has no numeric range.
      for (const auto& [k, r] : keys) known += (known.empty() ? "" : ", ") + k;
      if (layer.kind == SoundLayer::Kind::Tone) known += ", wave";
      return Shown(key) + " is not a key of this layer; it takes " + known;
    }
    const std::optional<float> v = ParseFloat(value);
    // The isfinite test matters for NaN, which would slip past both range comparisons.
    if (!v || !std::isfinite(*v) || *v < range->second.lo || *v > range->second.hi)
      return key + "=" + Shown(value) + " must be a number from " + FormatFloat(range->second.lo) + " to " +
             FormatFloat(range->second.hi);
    const float f = *v;
    switch (layer.kind) {
      case SoundLayer::Kind::Tone: {
        AudioSynth::Tone& t = layer.tone;
        if (key == "hz") t.frequencyHz = f;
        if (key == "to") t.endFrequencyHz = f;
        if (key == "seconds") t.seconds = f;
        if (key == "amplitude") t.amplitude = f;
        if (key == "attack") t.attackSeconds = f;
        if (key == "release") t.releaseSeconds = f;
        break;
      }
      case SoundLayer::Kind::Noise: {
        AudioSynth::Noise& n = layer.noise;
        if (key == "seconds") n.seconds = f;
        if (key == "amplitude") n.amplitude = f;
        if (key == "decay") n.decayPerSecond = f;
        if (key == "lowpass") n.lowPassHz = f;
        if (key == "attack") n.attackSeconds = f;
        // The value arrives as a float, so the fraction is dropped and whole numbers above
        // 16777216 may round to a neighbour: 16777217 becomes 16777216.
        if (key == "seed") n.seed = static_cast<uint32_t>(f);
        break;
      }
      case SoundLayer::Kind::Hum: {
        AudioSynth::EngineHum& h = layer.hum;
        if (key == "hz") h.firingHz = f;
        // The cast cuts the fraction: 8.7 gives 8 harmonics.
        if (key == "harmonics") h.harmonics = static_cast<int>(f);
        if (key == "brightness") h.brightness = f;
        if (key == "roughness") h.roughness = f;
        if (key == "seconds") h.seconds = f;
        if (key == "amplitude") h.amplitude = f;
        if (key == "seed") h.seed = static_cast<uint32_t>(f);
        break;
      }
    }
    // Gain belongs to the layer and not to the synth settings, so it is stored outside the switch.
    // MakeSoundClip passes it to Mix.
    if (key == "gain") layer.gain = f;
  }
  return "";
}

float LayerSeconds(const SoundLayer& l) {
  return l.kind == SoundLayer::Kind::Tone    ? l.tone.seconds
         : l.kind == SoundLayer::Kind::Noise ? l.noise.seconds
                                             : l.hum.seconds;
}

std::optional<SoundLayer::Kind> LayerKind(const std::string& word) {
  if (word == "tone") return SoundLayer::Kind::Tone;
  if (word == "noise") return SoundLayer::Kind::Noise;
  if (word == "hum") return SoundLayer::Kind::Hum;
  return std::nullopt;
}

// An arpeggio's keys: chords (notes of a chord split by '/', chords by ','), note (seconds a
// note), wave, amplitude, repeat (times a chord is played), falling (yes: high to low).
std::string ReadArpeggio(SoundRecipe& r, const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<std::vector<float>> chords;
  // These values stand for keys the line leaves out; `chords` alone has no default and is required
  // below.
  float note = 0.25f, amplitude = 0.3f;
  int repeat = 2;
  bool falling = false;
  AudioSynth::Waveform wave = AudioSynth::Waveform::Triangle;
  for (const auto& [key, value] : pairs) {
    if (key == "rate") continue;
    if (key == "chords") {
      // For example, `262/330/392,294/370` gives a chord of three notes and a chord of two. An
      // empty chord between two commas is refused below, while a comma at the very end adds
      // nothing.
      std::stringstream list(value);
      for (std::string chord; std::getline(list, chord, ',');) {
        std::vector<float> notes;
        std::stringstream hz(chord);
        for (std::string n; std::getline(hz, n, '/');) {
          const std::optional<float> v = ParseFloat(n);
          if (!v || *v < 20.f || *v > 20000.f) return "chords: " + Shown(n) + " is not a note of 20 to 20000 Hz";
          notes.push_back(*v);
        }
        if (notes.empty()) return "chords: a chord has no notes";
        chords.push_back(notes);
      }
    } else if (key == "wave") {
      const auto w = WaveNamed(value);
      if (!w) return "wave=" + Shown(value) + " is not sine, square, triangle or sawtooth";
      wave = *w;
    } else if (key == "falling") {
      if (value != "yes" && value != "no") return "falling= takes yes or no";
      falling = value == "yes";
    } else {
      const std::optional<float> v = ParseFloat(value);
      // An unknown key fails this test as well as a bad number; the block below then tells the two
      // apart to choose the message. Repeat must be a whole number, so 2.5 is refused.
      const bool ok =
          v && ((key == "note" && *v >= 0.02f && *v <= 4.f) || (key == "amplitude" && *v >= 0.f && *v <= 1.f) ||
                (key == "repeat" && *v >= 1.f && *v <= 16.f && *v == std::floor(*v)));
      if (!ok) {
        if (key != "note" && key != "amplitude" && key != "repeat")
          return Shown(key) + " is not a key of an arpeggio; it takes chords, note, wave, amplitude, repeat, falling";
        return key + "=" + Shown(value) + " is out of range (note 0.02 to 4 s, amplitude 0 to 1, repeat 1 to 16)";
      }
      if (key == "note") note = *v;
      if (key == "amplitude") amplitude = *v;
      if (key == "repeat") repeat = static_cast<int>(*v);
    }
  }
  if (chords.empty()) return "an arpeggio needs chords=HZ/HZ/...,HZ/HZ/...";
  r.form = SoundRecipe::Form::Sequence;
  // Each chord is played `repeat` times before the next one starts. Chords of three and two notes
  // with repeat 2 give 6 + 4 = 10 layers.
  for (const auto& chord : chords)
    for (int k = 0; k < repeat; ++k)
      for (std::size_t i = 0; i < chord.size(); ++i) {
        SoundLayer l;
        // Falling walks the chord backwards from the order written: with three notes, i = 0 picks
        // index 2. Nothing is sorted, so chords are expected to be written low to high.
        l.tone.frequencyHz = chord[falling ? chord.size() - 1 - i : i];
        l.tone.seconds = note;
        l.tone.waveform = wave;
        l.tone.amplitude = amplitude;
        l.tone.attackSeconds = 0.01f;
        // The fade-out takes 30% of the note: 0.075 s of 0.25 s. Even the shortest note, 0.02 s,
        // has room for the 0.01 s attack and a 0.006 s release.
        l.tone.releaseSeconds = note * 0.3f;
        r.layers.push_back(l);
      }
  return "";
}

}  // namespace

// Appends to `faults` and returns the recipes it accepted. A refused sound line adds no recipe,
// but a refused layer line only leaves that layer out, so a recipe in the result can still have
// faults against it.
std::vector<SoundRecipe> ReadSoundRecipes(const std::string& text, std::vector<SoundRecipeFault>& faults) {
  std::vector<SoundRecipe> recipes;
  if (text.size() > kMaxRecipeBytes) {
    faults.push_back({0, "is " + std::to_string(text.size()) + " bytes; a recipe list may be at most " +
                             std::to_string(kMaxRecipeBytes) + " bytes"});
    return recipes;
  }
  std::istringstream lines(text);
  std::string raw;
  int lineNo = 0;
  SoundRecipe* open = nullptr;  // a mix or melody taking layer lines
  // Closes the open mix or melody and checks it as a whole. Layers of 2 s and 3 s last 5 s in a
  // melody, where they are added, and 3 s in a mix, where the longest counts. With nothing open it
  // does nothing.
  auto finish = [&]() {
    if (!open) return;
    if (open->layers.empty()) faults.push_back({open->line, "sound " + open->name + ": has no layers under it"});
    float seconds = 0.f;
    for (const SoundLayer& l : open->layers)
      seconds =
          open->form == SoundRecipe::Form::Sequence ? seconds + LayerSeconds(l) : std::max(seconds, LayerSeconds(l));
    if (seconds > kMaxRecipeSeconds)
      faults.push_back({open->line, "sound " + open->name + ": lasts " + FormatFixed(seconds, 1) + " s; at most " +
                                        FormatFixed(kMaxRecipeSeconds, 0) + " s"});
    open = nullptr;
  };
  while (std::getline(lines, raw)) {
    ++lineNo;
    // A '#' starts a comment anywhere in a line. The line was already counted, so blank and
    // comment lines keep the reported numbers right.
    if (const std::size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;
    auto fault = [&](const std::string& message) { faults.push_back({lineNo, w[0] + ": " + message}); };
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string bad;

    if (w[0] == "sound") {
      // This comes before the checks, so layers under a refused sound line are reported and not
      // added to the sound before it. It also clears `open` before push_back can move the recipes
      // and leave that pointer dangling.
      finish();
      if (w.size() < 3 || !ValidName(w[1])) {
        fault("write sound NAME tone|noise|hum|mix|melody|arpeggio [KEY=VALUE ...]");
        continue;
      }
      for (const SoundRecipe& r : recipes)
        if (r.name == w[1]) {
          fault("the sound " + Shown(w[1]) + " is already made on line " + std::to_string(r.line));
          // A `continue` here would only advance the inner loop, so `bad` carries the refusal out
          // to the test below. The rate check uses it the same way.
          bad = "dup";
        }
      if (bad == "dup") continue;
      if (!Pairs(w, 3, pairs, bad)) {
        fault(Shown(bad) + " is not KEY=VALUE");
        continue;
      }
      SoundRecipe r;
      r.name = w[1];
      r.line = lineNo;
      // The rate applies to the whole sound, so it is read here and skipped by ReadLayer and
      // ReadArpeggio. It must be a whole number; the floor comparison also refuses NaN.
      for (const auto& [key, value] : pairs)
        if (key == "rate") {
          const std::optional<float> v = ParseFloat(value);
          if (!v || *v < 8000.f || *v > 96000.f || *v != std::floor(*v)) {
            fault("rate= takes a sample rate of 8000 to 96000 Hz");
            bad = "rate";
          } else {
            r.rateHz = static_cast<int>(*v);
          }
        }
      if (bad == "rate") continue;
      const std::string& kind = w[2];
      std::string problem;
      if (const auto layerKind = LayerKind(kind)) {
        SoundLayer l;
        l.kind = *layerKind;
        problem = ReadLayer(l, pairs);
        r.layers.push_back(l);
      } else if (kind == "arpeggio") {
        problem = ReadArpeggio(r, pairs);
      } else if (kind == "mix" || kind == "melody") {
        r.form = kind == "mix" ? SoundRecipe::Form::Mix : SoundRecipe::Form::Sequence;
        for (const auto& [key, value] : pairs)
          if (key != "rate") problem = "a " + kind + " takes its layers on the lines below it, and only rate=";
      } else {
        problem = Shown(kind) + " is not a kind of sound; they are tone, noise, hum, mix, melody and arpeggio";
      }
      if (!problem.empty()) {
        fault(problem);
        continue;
      }
      // The recipe joins the list only after every check on its line, so a refused name stays free
      // for a later line.
      recipes.push_back(std::move(r));
      if (kind == "mix" || kind == "melody") open = &recipes.back();
      continue;
    }
    const auto layerKind = LayerKind(w[0]);
    if (!layerKind) {
      fault("is not a recipe line; a list has sound lines, and tone, noise or hum layers under a mix or melody");
      continue;
    }
    if (!open) {
      fault("a layer belongs to a 'sound NAME mix' or 'sound NAME melody' line above it");
      continue;
    }
    // Only accepted layers count towards the limit.
    if (open->layers.size() >= kMaxRecipeLayers) {
      fault("is one layer too many: a sound has at most " + std::to_string(kMaxRecipeLayers));
      continue;
    }
    if (!Pairs(w, 1, pairs, bad)) {
      fault(Shown(bad) + " is not KEY=VALUE");
      continue;
    }
    // MakeSoundClip reads just the tone settings of a sequence's layers, so a noise layer let
    // through here would sound as a default 440 Hz tone.
    if (open->form == SoundRecipe::Form::Sequence && *layerKind != SoundLayer::Kind::Tone) {
      fault("a melody's layers are tones");
      continue;
    }
    SoundLayer l;
    l.kind = *layerKind;
    if (const std::string problem = ReadLayer(l, pairs); !problem.empty()) {
      fault(problem);
      continue;
    }
    open->layers.push_back(l);
  }
  // The last mix or melody has no sound line after it to close it, so its checks run here.
  finish();
  return recipes;
}

// Returns null for a recipe without layers. A sequence becomes one melody; other recipes build a
// clip per layer and mix them. Every layer uses the recipe's rate, which Mix needs because it
// refuses clips of differing rates.
std::shared_ptr<AudioClip> MakeSoundClip(const SoundRecipe& recipe) {
  auto make = [&](const SoundLayer& l, const std::string& name) {
    switch (l.kind) {
      case SoundLayer::Kind::Tone:
        return AudioSynth::MakeTone(name, l.tone, recipe.rateHz);
      case SoundLayer::Kind::Noise:
        return AudioSynth::MakeNoise(name, l.noise, recipe.rateHz);
      case SoundLayer::Kind::Hum:
        return AudioSynth::MakeEngineHum(name, l.hum, recipe.rateHz);
    }
    // The empty pointer is spelled with its type because all returns of the lambda must deduce the
    // same one; a plain nullptr would not compile.
    return std::shared_ptr<AudioClip>();
  };
  if (recipe.layers.empty()) return nullptr;
  if (recipe.form == SoundRecipe::Form::Sequence) {
    std::vector<AudioSynth::Tone> notes;
    for (const SoundLayer& l : recipe.layers) notes.push_back(l.tone);
    return AudioSynth::MakeMelody(recipe.name, notes, recipe.rateHz);
  }
  // A lone layer at gain 1 needs no mixing and takes the recipe's own name. At gain 0.5 it goes
  // through Mix below, which applies the gain.
  if (recipe.layers.size() == 1 && recipe.layers[0].gain == 1.f) return make(recipe.layers[0], recipe.name);
  std::vector<std::shared_ptr<AudioClip>> clips;
  std::vector<float> gains;
  for (std::size_t i = 0; i < recipe.layers.size(); ++i) {
    // Clips and gains are filled side by side, so index i means the same layer in both. Layer
    // clips get names such as `crash_0` and `crash_1`.
    clips.push_back(make(recipe.layers[i], recipe.name + "_" + std::to_string(i)));
    gains.push_back(recipe.layers[i].gain);
  }
  return AudioSynth::Mix(recipe.name, clips, gains);
}

}  // namespace engine
