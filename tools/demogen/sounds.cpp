/*
 * Turns one recipe into float samples and writes them to disk as two separate steps.
 * SynthesiseSound picks a synthesiser by kind; each sets the rate and channels, allocates a zeroed
 * buffer and fills it, and Normalise then brings the whole buffer to one peak. Music voices and
 * drums are added into the same buffer, so it must have its final size before the first is
 * rendered. WriteSound takes the finished Pcm and encodes it as WAV or Ogg. Noise is drawn from a
 * Random seeded by the recipe's "seed" key.
 */
#include "demogen/sounds.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "demogen/random.h"

namespace {

constexpr double kTau = 6.283185307179586;

// A two-pole resonator (band-pass around a formant).
struct Resonator {
  // Tune sets a1, a2 and gain; y1 and y2 are the last two outputs. Tune leaves the outputs alone,
  // so a filter retuned between syllables rings on instead of restarting from zero.
  double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
  // Unit gain at the centre frequency.
  void Tune(double hz, double bandwidth, int rate) {
    // r is the pole radius: 90 Hz at rate 22050 gives about 0.987. A positive bandwidth keeps r
    // below 1, without which the output would not die away.
    const double r = std::exp(-M_PI * bandwidth / rate), w = kTau * hz / rate;
    a1 = 2 * r * std::cos(w);
    a2 = -r * r;
    // This is the size of the filter's denominator at angle w, so it cancels the resonance there
    // exactly.
    gain = (1 - r) * std::sqrt(1 - 2 * r * std::cos(2 * w) + r * r);
  }
  double Step(double x) {
    const double y = gain * x + a1 * y1 + a2 * y2;
    // y1 must move to y2 before it is overwritten.
    y2 = y1;
    y1 = y;
    return y;
  }
};

// length runs from the start of the note and includes the attack; the release comes after it and
// falls as a square. With length 0.5 and release 0.2, t = 0.6 gives r = 0.5 and a level of 0.25.
double Envelope(double t, double length, double attack, double release) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  if (t < length) return 1;
  const double r = (t - length) / release;
  return r < 1 ? (1 - r) * (1 - r) : 0;
}

// Splits on any run of whitespace, so no token is empty; SynthVoice relies on that when it takes
// the last character. Empty text gives an empty list.
std::vector<std::string> Tokens(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// --- music ------------------------------------------------------------------------

// One voice of the arrangement: a note every step, "-" holds, "." rests.
struct Line {
  std::vector<std::string> steps;
  double volume = 0.2;
  std::string timbre;
  double pan = 0;  // -1 left .. 1 right
};

// phase is in radians and t is seconds since the note began; "bell" uses t to let its upper
// partials fade sooner than the fundamental. Sums can pass 1, which is harmless because Normalise
// rescales the finished mix.
double Timbre(const std::string& timbre, double phase, double t) {
  if (timbre == "bass") return std::sin(phase) + 0.25 * std::sin(3 * phase);
  if (timbre == "bell") return (std::sin(phase) + 0.4 * std::sin(2.0 * phase) * std::exp(-t * 6) + 0.2 * std::sin(3.0 * phase) * std::exp(-t * 9));
  if (timbre == "pad") return std::sin(phase) + 0.3 * std::sin(2 * phase + 0.5) + 0.1 * std::sin(3 * phase);
  // "lead": a mellow organ-like tone.
  return std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
}

// Adds one voice to the buffer. It needs a stereo Pcm with at least one frame, as positions are
// taken modulo the frame count.
void RenderLine(const Line& line, double stepSeconds, Pcm& pcm) {
  const size_t frames = pcm.Frames();
  const double rate = pcm.rate;
  // Equal-power panning: the squares of the two gains add up to 1. A pan of -0.2 gives about 0.77
  // left and 0.63 right.
  const double left = std::sqrt((1 - line.pan) / 2), right = std::sqrt((1 + line.pan) / 2);
  for (size_t i = 0; i < line.steps.size(); ++i) {
    const double hz = NoteHz(line.steps[i]);
    // NoteHz gives 0 for ".", "-" and anything else that is not a note, so no note starts on this
    // step.
    if (hz <= 0) continue;
    // Counts the note's own step plus the "-" steps after it: "C4 - - ." gives 3.
    size_t held = 1;
    while (i + held < line.steps.size() && line.steps[i + held] == "-") ++held;
    // Notes other than pads stop at 85% of their time, which separates repeated notes. At tempo
    // 100 a step is 0.3 s, so a three-step lead holds for 0.765 s and then releases.
    const double length = double(held) * stepSeconds * (line.timbre == "pad" ? 1.0 : 0.85);
    const bool pluck = line.timbre == "bass" || line.timbre == "bell";
    const double attack = line.timbre == "pad" ? 0.25 : 0.012, release = line.timbre == "pad" ? 0.5 : 0.18;
    const size_t start = size_t(double(i) * stepSeconds * rate);
    // The release is rendered past the note's length, so it overlaps whatever follows.
    const size_t count = size_t((length + release) * rate);
    for (size_t n = 0; n < count; ++n) {
      const double t = double(n) / rate;
      double env = Envelope(t, length, attack, release);
      if (pluck) env *= std::exp(-t * (line.timbre == "bell" ? 2.5 : 3.0));
      // The min factor fades the vibrato in over the first half second, so short notes stay nearly
      // plain.
      const double vibrato = line.timbre == "lead" ? 0.004 * std::sin(kTau * 5.5 * t) * std::min(1.0, t * 2) : 0;
      const double v = line.volume * env * Timbre(line.timbre, kTau * hz * t * (1 + vibrato), t);
      const size_t at = (start + n) % frames;  // wraps, so the loop joins without a gap
      pcm.samples[at * 2] += float(v * left);
      pcm.samples[at * 2 + 1] += float(v * right);
    }
  }
}

// The pattern repeats to fill all steps: with "k.h.", step 8 reads index 0 and hits again.
// Characters other than "k" and "h" add silence, and an empty pattern means no drums.
void RenderDrums(const std::string& pattern, double stepSeconds, size_t steps, Pcm& pcm, Random& rnd) {
  const size_t frames = pcm.Frames();
  for (size_t i = 0; i < steps; ++i) {
    const char hit = pattern.empty() ? '.' : pattern[i % pattern.size()];
    if (hit == '.') continue;
    const size_t start = size_t(double(i) * stepSeconds * pcm.rate);
    const size_t count = size_t(0.25 * pcm.rate);
    double lp = 0;
    for (size_t n = 0; n < count; ++n) {
      const double t = double(n) / pcm.rate;
      double v = 0;
      // The bracket is the integral of 50 + 60·exp(-30t), so the pitch sinks from 110 Hz towards
      // 50 Hz without a jump in phase.
      if (hit == 'k') v = 0.5 * std::sin(kTau * (50 * t + 60 * (1 - std::exp(-t * 30)) / 30)) * std::exp(-t * 14);
      if (hit == 'h') {
        const double noise = rnd.Range(-1, 1);
        // lp follows the low part of the noise; subtracting it leaves the bright part for the hat.
        lp += 0.6 * (noise - lp);
        v = 0.07 * (noise - lp) * std::exp(-t * 60);
      }
      // A hit near the end carries its tail round to the start of the loop, as the notes do.
      const size_t at = (start + n) % frames;
      pcm.samples[at * 2] += float(v);
      pcm.samples[at * 2 + 1] += float(v);
    }
  }
}

// The longest note line or chord row sets the length of the loop. Shorter lines fall silent after
// their last token, while drums repeat. Drums do not count towards the length, so a recipe with
// drums alone returns false.
bool SynthMusic(const Recipe& r, Pcm& pcm) {
  // Two steps to a beat: tempo 100 gives 0.6 s a beat and 0.3 s a step.
  const double stepSeconds = 60.0 / r.Number("tempo", 100) / 2;  // eighth notes
  std::vector<Line> lines = {
      {Tokens(r.Text("melody")), r.Number("melody_volume", 0.18), r.Text("melody_timbre", "lead"), -0.2},
      {Tokens(r.Text("counter")), r.Number("counter_volume", 0.1), r.Text("counter_timbre", "bell"), 0.35},
      {Tokens(r.Text("bass")), r.Number("bass_volume", 0.22), "bass", 0},
  };
  // Chords: one token a bar of eight steps, notes joined by ":".
  Line pad{{}, r.Number("pad_volume", 0.05), "pad", 0};
  // Three pad voices, one for each note of a chord, panned -0.4, 0 and 0.4. A fourth note is
  // dropped and a missing one becomes a rest.
  std::vector<Line> chordLines(3, pad);
  for (const std::string& chord : Tokens(r.Text("chords"))) {
    std::vector<std::string> notes;
    std::stringstream in(chord);
    for (std::string n; std::getline(in, n, ':');) notes.push_back(n);
    for (size_t v = 0; v < chordLines.size(); ++v) {
      chordLines[v].steps.push_back(v < notes.size() ? notes[v] : ".");
      // Seven holds stretch the note over the whole bar. After a rest they do nothing, since holds
      // are counted only from a note.
      for (int k = 1; k < 8; ++k) chordLines[v].steps.push_back("-");
      chordLines[v].pan = double(v) * 0.4 - 0.4;
    }
  }
  size_t steps = 0;
  for (const Line& l : lines) steps = std::max(steps, l.steps.size());
  for (const Line& l : chordLines) steps = std::max(steps, l.steps.size());
  if (steps == 0) return false;
  pcm.rate = 44100;
  pcm.channels = 2;
  // Zeroed because the voices add to it, with two floats a frame. Sixteen steps at tempo 100 last
  // 4.8 s, or about 211,680 frames.
  pcm.samples.assign(size_t(double(steps) * stepSeconds * pcm.rate) * 2, 0.0f);
  for (const Line& l : lines) RenderLine(l, stepSeconds, pcm);
  for (const Line& l : chordLines) RenderLine(l, stepSeconds, pcm);
  Random rnd(uint64_t(r.Number("seed", 9)));
  RenderDrums(r.Text("drums"), stepSeconds, steps, pcm, rnd);
  return true;
}

// --- voices -------------------------------------------------------------------------

struct Vowel {
  char name;
  // Formant centres in Hz, before the recipe's "formant" factor is applied.
  double f1, f2, f3;
};
// The first entry is also the fallback for an unknown vowel letter. The "n" entry lets a lone "n"
// be sung as a hum.
constexpr Vowel kVowels[] = {{'a', 800, 1250, 2600}, {'i', 320, 2400, 3100}, {'u', 360, 1350, 2500},
                             {'e', 520, 1950, 2700}, {'o', 520, 900, 2500},  {'n', 280, 1500, 2500}};

// Syllables such as "ka", "shi", "n": an optional consonant (a noise burst or
// a hum) then a vowel, sung on a pulse train through three formant filters,
// with a falling phrase intonation.
bool SynthVoice(const Recipe& r, Pcm& pcm) {
  pcm.rate = 22050;
  pcm.channels = 1;
  const std::vector<std::string> syllables = Tokens(r.Text("syllables", "a i u e o"));
  const double pitch = r.Number("pitch", 240), formantScale = r.Number("formant", 1.15);
  const double syllableSeconds = r.Number("syllable", 0.14);
  Random rnd(uint64_t(r.Number("seed", 11)));
  // The extra 0.25 s covers 0.03 s of silence before the first syllable and about 0.22 s after the
  // last. The five default syllables of 0.14 s give 0.95 s.
  const size_t total = size_t((double(syllables.size()) * syllableSeconds + 0.25) * pcm.rate);
  pcm.samples.assign(total, 0.0f);
  Resonator f[3];
  // The filters, phase and previous outlive a syllable, so the voice runs on without a click at
  // each boundary.
  double phase = 0, previous = 0;
  size_t at = size_t(0.03 * pcm.rate);
  for (size_t s = 0; s < syllables.size(); ++s) {
    const std::string& syl = syllables[s];
    // The last letter is the vowel and everything before it the consonant: "shi" splits into "sh"
    // and "i", while "n" has no consonant.
    const char vowelName = syl.back();
    const Vowel* vowel = &kVowels[0];
    for (const Vowel& v : kVowels)
      if (v.name == vowelName) vowel = &v;
    // Bandwidths widen with each formant: 90, 140 and 190 Hz. With the default factor of 1.15, the
    // first formant of "a" moves from 800 to 920 Hz.
    for (int k = 0; k < 3; ++k)
      f[k].Tune((k == 0 ? vowel->f1 : k == 1 ? vowel->f2 : vowel->f3) * formantScale, 90 + 50 * k, pcm.rate);
    const std::string consonant = syl.size() > 1 ? syl.substr(0, syl.size() - 1) : "";
    // The first letter alone decides, so "sh" hisses as "s" and "ch" bursts as "c". Consonants in
    // neither set get no noise and go straight to the vowel.
    const bool hiss = !consonant.empty() && std::strchr("sfh", consonant[0]);
    const bool burst = !consonant.empty() && std::strchr("ktpc", consonant[0]);
    const size_t lead = hiss ? size_t(0.06 * pcm.rate) : burst ? size_t(0.02 * pcm.rate) : 0;
    // Runs from 0 at the first syllable to 1 at the last; the max avoids dividing by zero when
    // there is one syllable.
    const double phrase = double(s) / double(std::max<size_t>(1, syllables.size() - 1));
    // Falls from 1.12 to 0.90 of the base pitch: 240 Hz goes from 268.8 to 216, before a wobble of
    // up to 4% by syllable.
    const double hz = pitch * (1.12 - 0.22 * phrase) * (1 + 0.04 * std::sin(double(s) * 1.7));
    const size_t length = size_t(syllableSeconds * pcm.rate);
    double hp = 0;
    for (size_t n = 0; n < length && at + n < total; ++n) {
      const double t = double(n) / pcm.rate;
      double sample = 0;
      if (n < lead) {
        const double noise = rnd.Range(-1, 1);
        hp += 0.5 * (noise - hp);
        sample = (hiss ? 0.25 : 0.4) * (noise - hp) * (1 - double(n) / double(lead));
      } else {
        const double tv = double(n - lead) / pcm.rate;
        // Phase is counted in cycles and accumulated, so a change of pitch bends the wave instead
        // of breaking it.
        phase += hz * (1 + 0.01 * std::sin(kTau * 6 * t)) / pcm.rate;
        const double frac = phase - std::floor(phase);
        // A glottal pulse (a rounded rise, a sharp close) rich in harmonics.
        const double pulse = frac < 0.6 ? 0.5 - 0.5 * std::cos(M_PI * frac / 0.6) : 1 - (frac - 0.6) / 0.1;
        // Past 0.7 of a cycle the pulse goes negative and is held at zero, as the closed part.
        // Taking off 0.3 removes most of its 0.35 mean.
        const double source = std::max(pulse, 0.0) - 0.3;
        const double formants = f[0].Step(source) * 1.0 + f[1].Step(source) * 0.6 + f[2].Step(source) * 0.35;
        // The lips' radiation: a first difference lifts the upper formants.
        const double v = 4 * (formants - previous);
        previous = formants;
        // The subtraction cannot wrap: reaching this branch means n is at least lead and below
        // length.
        const double vowelSeconds = double(length - lead) / pcm.rate;
        // The release starts 0.04 s before the vowel ends, so the level reaches zero at the
        // syllable's edge. After a 0.02 s burst in a 0.14 s syllable, the vowel holds to 0.08 s
        // and ends at 0.12 s.
        sample = 1.8 * v * Envelope(tv, vowelSeconds - 0.04, 0.015, 0.04);
      }
      pcm.samples[at + n] += float(sample);
    }
    at += length;
  }
  return true;
}

// --- effects ------------------------------------------------------------------------

bool SynthEffect(const Recipe& r, Pcm& pcm) {
  pcm.rate = int(r.Number("rate", 44100));
  pcm.channels = 1;
  const std::string style = r.Text("style", "blip");
  const double seconds = r.Number("seconds", 0.2);
  // Without a "to" key the end pitch equals the start, so a blip stays level.
  const double f0 = r.Number("from", 880), f1 = r.Number("to", f0), volume = r.Number("volume", 0.5);
  Random rnd(uint64_t(r.Number("seed", 13)));
  // Zero seconds gives an empty buffer, which SynthesiseSound reports as nothing to play.
  const size_t total = size_t(seconds * pcm.rate);
  pcm.samples.assign(total, 0.0f);
  double phase = 0, lp = 0, lp2 = 0;
  for (size_t n = 0; n < total; ++n) {
    const double t = double(n) / pcm.rate, u = t / seconds;
    double v = 0;
    if (style == "blip") {
      // Adding up the gliding frequency keeps the phase continuous. From 880 to 440, the pitch
      // halfway is 660 Hz.
      phase += (f0 + (f1 - f0) * u) / pcm.rate;
      v = (std::sin(kTau * phase) + 0.3 * std::sin(2 * kTau * phase)) * Envelope(t, seconds * 0.3, 0.004, seconds * 0.7);
    } else if (style == "chime") {
      // The partials are not whole multiples, which gives a metallic ring; higher ones start
      // quieter and fade faster.
      for (double partial : {1.0, 2.76, 5.4})
        v += std::sin(kTau * f0 * partial * t) * std::exp(-t * 3 * partial) / partial;
      v *= std::min(1.0, t / 0.003);
    } else if (style == "knock") {
      const double period = seconds / r.Number("count", 3);
      // k is the time since the latest knock: 0.6 s with a count of 3 gives a period of 0.2 s, so
      // t = 0.45 gives 0.05.
      const double k = std::fmod(t, period);
      v = std::sin(kTau * (f0 * k)) * std::exp(-k * 40) + rnd.Range(-0.3, 0.3) * std::exp(-k * 120);
    } else if (style == "noise") {
      // Rain: low-passed noise with random drops, faded at both ends so it loops softly.
      const double noise = rnd.Range(-1, 1);
      lp += 0.25 * (noise - lp);
      lp2 += 0.5 * (lp - lp2);
      v = lp2 * 1.5 + (rnd.Unit() < 0.002 ? rnd.Range(-0.6, 0.6) : 0);
    } else if (style == "whoosh") {
      const double noise = rnd.Range(-1, 1);
      // The filter opens from 0.02 to 0.42 at the middle and closes again, while the same half
      // sine swells and fades the level.
      const double cut = 0.02 + 0.4 * std::sin(M_PI * u);
      lp += cut * (noise - lp);
      v = lp * std::sin(M_PI * u);
    }
    pcm.samples[n] = float(v * volume);
  }
  return true;
}

// Scales the sound so its loudest sample is `peak`, so every file plays at a
// like level whatever its synthesis gave.
void Normalise(Pcm& pcm, double peak) {
  float top = 0;
  for (float s : pcm.samples) top = std::max(top, std::fabs(s));
  // A silent buffer is left as it is, which avoids dividing by zero.
  if (top > 0)
    for (float& s : pcm.samples) s = float(double(s) * peak / double(top));
}

// Writes the low byte first whatever the host's byte order, as RIFF needs: 0x12345678 becomes 78
// 56 34 12.
void Put32(std::ofstream& out, uint32_t v) {
  const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  out.write(b, 4);
}
void Put16(std::ofstream& out, uint16_t v) {
  const char b[2] = {char(v), char(v >> 8)};
  out.write(b, 2);
}

// The clamp keeps the product within int16_t; -1 maps to -32767, not -32768.
int16_t ToPcm16(float v) { return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

bool WriteWav(const Pcm& pcm, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const uint32_t bytes = uint32_t(pcm.samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36.
  Put32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, uint16_t(pcm.channels));
  Put32(out, uint32_t(pcm.rate));
  // Bytes a second, then bytes a frame: 44100 Hz stereo gives 176400 and 4.
  Put32(out, uint32_t(pcm.rate * pcm.channels * 2));
  Put16(out, uint16_t(pcm.channels * 2));
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, bytes);
  for (float s : pcm.samples) Put16(out, uint16_t(ToPcm16(s)));
  return bool(out);
}

bool WriteOgg(const Pcm& pcm, const std::string& path, float quality, int serial, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    *error = "cannot create " + path;
    return false;
  }
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, quality) != 0) {
    vorbis_info_clear(&info);
    *error = "vorbis_encode_init_vbr refused the format";
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  // Vorbis requires these three packets first and in this order. The flush below ends their page,
  // so audio starts on a fresh one.
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  ogg_page page;
  auto writePage = [&] {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
  };
  while (ogg_stream_flush(&stream, &page)) writePage();
  const size_t frames = pcm.Frames();
  const size_t chunk = 4096;
  bool end = false;
  // Each pass feeds up to 4096 frames, and a pass with none left closes the stream: 10000 frames
  // go in as 4096, 4096, 1808 and 0.
  for (size_t at = 0; !end;) {
    const size_t n = std::min(chunk, frames - at);
    const bool last = n == 0;
    if (last) {
      // A count of zero tells the encoder that the input has ended, so it can mark the last
      // packet.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      // The encoder wants one array for each channel, so the interleaved samples are split here.
      float** buffer = vorbis_analysis_buffer(&dsp, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int ch = 0; ch < pcm.channels; ++ch) buffer[ch][i] = pcm.samples[(at + i) * size_t(pcm.channels) + size_t(ch)];
      vorbis_analysis_wrote(&dsp, int(n));
      at += n;
    }
    // One chunk may yield several blocks or none, hence the nested draining. Packets come from the
    // bitrate layer, which is why vorbis_analysis gets a null packet.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) {
          writePage();
          if (ogg_page_eos(&page)) end = true;
        }
      }
    }
    if (last) {
      while (ogg_stream_flush(&stream, &page)) writePage();
      end = true;
    }
  }
  // Torn down in reverse order of setup, since the block depends on dsp and dsp on info.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  if (!out) *error = "write failed: " + path;
  return bool(out);
}

}  // namespace

double NoteHz(const std::string& name) {
  // Semitones above C, because octave numbers change at C and not at A.
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0;
  int semitone = kSemitone[name[0] - 'A'];
  size_t i = 1;
  // An accidental may cross the octave: "Cb4" gives -1 and so the number of B3, 59.
  if (name[i] == '#') ++semitone, ++i;
  else if (name[i] == 'b') --semitone, ++i;
  if (i >= name.size() || name[i] < '0' || name[i] > '8') return 0;
  // "A4" gives 12 · 5 + 9 = 69, the 440 Hz reference; "C4" gives 60, about 261.6 Hz.
  const int midi = 12 * (name[i] - '0' + 1) + semitone;
  return 440.0 * std::pow(2.0, double(midi - 69) / 12.0);
}

bool IsSoundKind(const std::string& kind) { return kind == "music" || kind == "voice" || kind == "effect"; }

bool SynthesiseSound(const Recipe& r, Pcm* out, std::string* error) {
  bool ok = false;
  if (r.kind == "music") ok = SynthMusic(r, *out);
  if (r.kind == "voice") ok = SynthVoice(r, *out);
  if (r.kind == "effect") ok = SynthEffect(r, *out);
  // An unknown kind also ends here, because ok was never set.
  if (!ok || out->samples.empty()) {
    *error = r.source + ": nothing to play";
    return false;
  }
  Normalise(*out, r.Number("peak", 0.8));
  return true;
}

bool WriteSound(const Pcm& pcm, const std::string& path, float quality, int serial, std::string* error) {
  // The match is case-sensitive, and any other ending is written as Ogg. The WAV path ignores
  // quality and serial.
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".wav") == 0) {
    if (WriteWav(pcm, path)) return true;
    *error = "cannot write " + path;
    return false;
  }
  return WriteOgg(pcm, path, quality, serial, error);
}
