// Writes a seeded random replay session for soak runs: every tool, every
// menu command, the transforms with odd factors, typed names with odd bytes,
// presses all over the screen, the left and right buttons together
// included, and undo and redo, in a drag too. Usage: soakgen SEED LINES [exit]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

struct Spot {
  int x, y;
};

// A point inside each tool cell and transform button, in option order.
const Spot kTools[] = {{25, 55},  {55, 55},  {25, 85},  {55, 85},  {25, 115}, {55, 115},
                       {25, 145}, {55, 145}, {25, 175}, {55, 175}, {25, 205}, {55, 205}};
const Spot kTransforms[] = {{40, 270}, {40, 310}, {40, 350}, {40, 385}};
const Spot kMenu[] = {{100, 30}, {160, 30}, {220, 30}, {290, 30}, {360, 30}};

class Session {
 public:
  Session(unsigned seed, long lines) : rng_(seed), target_(lines) {}

  bool done() const { return lines_ >= target_; }

  void mouse(int x, int y, int buttons, int count = 1) {
    // Only the final line may press Exit.
    if (buttons == 1 && x >= 550 && x <= 620 && y >= 20 && y <= 40) y = 41;
    if (count > 1) std::printf("mouse %d %d %d %d\n", x, y, buttons, count);
    else std::printf("mouse %d %d %d\n", x, y, buttons);
    ++lines_;
  }
  void keys(const std::vector<int>& codes) {
    std::printf("key");
    for (int c : codes) std::printf(" %d", c);
    std::printf("\n");
    ++lines_;
  }
  // `count` lines, each undo or redo.
  void undo_redo(int count, int undo_percent) {
    for (; count > 0; --count) {
      std::printf(chance(undo_percent) ? "undo\n" : "redo\n");
      ++lines_;
    }
  }

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }

  void click(Spot s) {
    mouse(s.x, s.y, 1);
    mouse(s.x, s.y, 0);
  }
  Spot anywhere() { return {pick(0, 639), pick(0, 479)}; }
  Spot on_canvas() { return {pick(70, 620), pick(40, 400)}; }

  // A press on the canvas, a wandering drag, and an end by release, by the
  // right button or by both buttons.
  void drag() {
    Spot s = on_canvas();
    mouse(s.x, s.y, 1);
    for (int n = pick(0, 12); n > 0; --n) {
      Spot t = chance(80) ? on_canvas() : anywhere();
      mouse(t.x, t.y, 1, chance(10) ? pick(2, 5) : 1);
      if (chance(3)) undo_redo(1, 50);  // dropped by the tool
    }
    const int end = chance(80) ? 0 : (chance(50) ? 3 : 2);
    Spot e = chance(85) ? on_canvas() : anywhere();
    mouse(e.x, e.y, end);
    if (end != 0) mouse(e.x, e.y, 0);
  }

  // Bytes a user could type, odd ones included.
  std::vector<int> odd_text(int max_len) {
    static const char* const kNames[] = {"pic", "/etc/x", ".", "..", "tra", "tra.c", "exa.c",
                                         "averylongname", "a/b", "NONAME", "noname", "x"};
    std::vector<int> out;
    if (chance(50)) {
      for (const char* p = kNames[pick(0, 11)]; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
    } else {
      for (int n = pick(0, max_len); n > 0; --n) out.push_back(chance(70) ? pick(32, 126) : pick(0, 255));
    }
    // A 13 or 10 inside ends the entry early; the rest goes to the next reader.
    return out;
  }
  std::vector<int> factor() {
    static const char* const kFactors[] = {"1", "2", "0.5", "999", "-1", "0", "abc", "", "1e9", "3.7", "0.1"};
    std::vector<int> out;
    for (const char* p = kFactors[pick(0, 10)]; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
    return out;
  }

  void step() {
    // Spare lines of text keep the key queue ahead of the prompts: a held
    // button runs the text tool again at every read.
    for (int n = 0; n < 4; ++n) {
      auto spare = odd_text(20);
      spare.push_back(13);
      keys(spare);
    }
    switch (pick(0, 10)) {
      case 0: case 1: case 2: {  // a drawing tool and a few drags
        click(kTools[pick(0, 11)]);
        for (int n = pick(1, 3); n > 0; --n) {
          drag();
          auto t = odd_text(60);  // the text tool reads a line
          t.push_back(13);
          keys(t);
        }
        break;
      }
      case 3:  // a colour or a pattern
        if (chance(50)) click({pick(115, 350), chance(50) ? pick(410, 430) : pick(440, 460)});
        else click({pick(380, 555), chance(50) ? pick(410, 430) : pick(440, 460)});
        break;
      case 4: {  // a menu command; the prompts take a name and a key more
        click(kMenu[pick(0, 4)]);
        auto name = odd_text(12);
        name.push_back(chance(90) ? 13 : 10);
        name.push_back(32);
        keys(name);
        break;
      }
      case 5: {  // translate, rotate or scale
        const int t = pick(0, 2);
        click(kTransforms[t]);
        drag();
        if (t == 0) click(anywhere());
        if (t == 2) {
          auto f = factor();
          f.push_back(32);
          auto g = factor();
          f.insert(f.end(), g.begin(), g.end());
          f.push_back(13);
          keys(f);
        }
        break;
      }
      case 6: {  // window line clipping: window, lines, right click
        click(kTransforms[3]);
        drag();
        for (int n = pick(0, 4); n > 0; --n) {
          click(on_canvas());
          click(chance(80) ? on_canvas() : anywhere());
        }
        mouse(300, 300, 2);
        mouse(300, 300, 0);
        break;
      }
      case 7: {  // presses all over the screen, some held
        Spot s = anywhere();
        mouse(s.x, s.y, pick(0, 3), chance(20) ? pick(2, 4) : 1);
        mouse(s.x, s.y, 0);
        break;
      }
      case 8:  // undo and redo, now and then back to the start and beyond
        undo_redo(chance(5) ? pick(50, 300) : pick(1, 6), 65);
        break;
      default:  // the current tool again
        drag();
        keys({pick(32, 126), 13});
        break;
    }
  }

 private:
  std::mt19937 rng_;
  long target_;
  long lines_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: soakgen SEED LINES [exit]\n");
    return 2;
  }
  Session s(static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)), std::strtol(argv[2], nullptr, 10));
  std::printf("# soak session, seed %s\n", argv[1]);
  while (!s.done()) s.step();
  // Keys left for any prompt still waiting, then maybe Exit.
  s.keys({13, 13, 13, 13});
  if (argc > 3) {
    // Whatever still waits for the mouse finishes first: a press completes
    // a translate or the pending second point of a clipped line, after
    // which a right click ends window line clipping; then Exit.
    std::printf("mouse 25 55 1\nmouse 25 55 0\nmouse 300 300 2\nmouse 300 300 0\n");
    std::printf("mouse 25 55 1\nmouse 25 55 0\nmouse 25 55 1\nmouse 25 55 0\n");
    std::printf("mouse 580 30 1\n");
  }
  return 0;
}
