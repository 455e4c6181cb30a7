// Writes a deterministic, realistic project document of about N bytes of XML
// to standard output: nested tracks, clips and effects with ids and many
// attributes, some nested Version="44" attributes, base64-like blobs and
// non-ASCII names. Real projects compress about 10:1; so does this.
//
//   gen_project BYTES [VERSION]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The generator's only state, never reseeded, so each run of one build draws the same sequence. It
// must not be zero: the shifts and XORs below would then yield zero forever.
std::uint64_t state = 0x2545F4914F6CDD1DULL;
std::uint64_t next() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}
unsigned pick(unsigned n) { return static_cast<unsigned>(next() % n); }

const char* const kNames[] = {"Intro", "Szène", "Überblende", "Titel", "Кадр", "場面", "Café",
                              "Ending", "Interview", "B-Roll", "Drohne", "Ñandú"};
const char* const kEffects[] = {"ColorCorrection", "GaussianBlur", "Crop", "Transform",
                                "Opacity", "LumaKey", "Sharpen", "Vignette"};
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void blob(std::string& out, unsigned length) {
  for (unsigned i = 0; i < length; ++i) out += kBase64[pick(64)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_project BYTES [VERSION]\n");
    return 2;
  }
  const unsigned long long target = std::strtoull(argv[1], nullptr, 10);
  // VERSION only changes the root element; the nested Version and MinimumVersion attributes
  // further down stay at 44.
  const std::string version = argc > 2 ? argv[2] : "44";
  std::string out;
  out.reserve(1 << 20);
  unsigned long long written = 0;
  // Output gathers in memory and leaves in pieces of about 1 MiB. The document's length so far is
  // therefore written plus out.size(), the sum both loops test; adding to written before the clear
  // keeps that sum right.
  auto flush = [&](bool force) {
    if (out.size() >= (1u << 20) || force) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      written += out.size();
      out.clear();
    }
  };
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<Project Version=\"" + version + "\" Application=\"Vantreel 25.6.0\" Name=\"Großes Projekt\">\n";
  out += "  <Settings FrameRate=\"25\" Width=\"3840\" Height=\"2160\" SampleRate=\"48000\"/>\n";
  unsigned id = 1000;
  // The size is tested before a track or clip begins, never inside one, so the result stays
  // well-formed and ends somewhat past the target. A target of 0, also what strtoull gives for
  // text that is no number, yields a project without tracks.
  for (unsigned track = 0; written + out.size() < target; ++track) {
    // Tracks 0, 3, 6 and so on are Audio, the others Video.
    out += "  <Track Id=\"" + std::to_string(id++) + "\" Kind=\"" + (track % 3 ? "Video" : "Audio") +
           "\" Name=\"Spur " + std::to_string(track) + "\" Locked=\"false\" Muted=\"false\">\n";
    unsigned start = 0;
    for (unsigned clip = 0; clip < 40 && written + out.size() < target; ++clip) {
      // Whole multiples of 25 from 25 to 5000, which is 1 to 200 seconds at the FrameRate of 25
      // above.
      const unsigned duration = 25 * (1 + pick(200));
      out += "    <Clip Id=\"" + std::to_string(id++) + "\" Name=\"" + kNames[pick(12)] + " " +
             std::to_string(pick(100)) + "\" Start=\"" + std::to_string(start) + "\" Duration=\"" +
             std::to_string(duration) + "\" Speed=\"1.0\" Enabled=\"true\" Source=\"media/clip_" +
             std::to_string(pick(400)) + ".mov\"";
      if (pick(4) == 0) out += " Version=\"44\"";
      out += ">\n";
      for (unsigned effect = pick(4); effect > 0; --effect) {
        // Amount is a multiple of ten from 0 to 90 followed by .0 or .5, such as 70.5.
        out += "      <Effect Id=\"" + std::to_string(id++) + "\" Type=\"" + kEffects[pick(8)] +
               "\" Enabled=\"true\" Amount=\"" + std::to_string(pick(10) * 10) + "." +
               std::to_string(pick(2) * 5) + "\" Blend=\"Normal\"";
        if (pick(3) == 0) out += " MinimumVersion=\"44\"";
        out += "/>\n";
      }
      out += "      <Keyframes Count=\"" + std::to_string(pick(8)) + "\" Interpolation=\"Bezier\"/>\n";
      // Clips follow each other without gaps: after a first clip of 250, the second has Start 250.
      start += duration;
      if (pick(8) == 0) {
        out += "      <Thumbnail Encoding=\"base64\">";
        blob(out, 32 + pick(64));
        out += "</Thumbnail>\n";
      }
      out += "    </Clip>\n";
      flush(false);
    }
    out += "  </Track>\n";
  }
  out += "</Project>\n";
  flush(true);
  return 0;
}
