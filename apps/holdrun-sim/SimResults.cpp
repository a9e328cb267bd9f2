/*
 * Turns race rows into CSV text and back, and condenses a set of them into printed tables. Writing
 * goes from WriteCsv through CsvLine, which formats each field. Reading goes from ReadCsv through
 * ParseCsvLine, which splits a line and converts the fields by position. Both directions depend on
 * one column list, and a file is accepted only if its first line equals the header built from that
 * list. PrintSummary works on rows in memory, wherever they came from, and adds them up in Tally
 * objects. Failures come back as false with a reason in `why`.
 */
#include "apps/holdrun-sim/SimResults.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace sim {

namespace {

// The order here is the file format: CsvLine writes its values in this order and ParseCsvLine
// picks fields by these indices, so a column added or moved must change in all three places.
const char* const kColumns[] = {"player",
                                "season",
                                "race",
                                "level",
                                "track",
                                "left_bot",
                                "right_bot",
                                "sequence",
                                "outcome",
                                "winner",
                                "race_time",
                                "player_finish_time",
                                "player_cuts",
                                "gems",
                                "difficulty_before",
                                "difficulty_after",
                                "wins",
                                "losses",
                                "target_winrate"};
constexpr size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];

// Inner quotes are doubled, so a,"b" becomes "a,""b""" and SplitCsv can tell a quote in the text
// from the closing one.
std::string Quoted(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string q = "\"";
  for (char c : text) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string Fixed(double v, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Splits a CSV line into its fields (quotes as Quoted writes them).
bool SplitCsv(const std::string& line, std::vector<std::string>* fields) {
  // A small state machine: `quoted` says whether a comma is text or a separator.
  fields->clear();
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one character, so the second is skipped. This
      // test must come before the closing-quote test, which would otherwise end the field early.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == ',') {
      fields->push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // Ending inside quotes means the closing quote never came. Otherwise the last field, which no
  // comma follows, still has to be pushed; an empty line thus gives one empty field.
  if (quoted) return false;
  fields->push_back(field);
  return true;
}

// The whole text must be consumed, so "12x", "1.5" and " 7" all fail, as does a value too large
// for int.
bool ReadInt(const std::string& text, int* out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *out);
  return !text.empty() && ec == std::errc() && ptr == end;
}

bool ReadDouble(const std::string& text, double* out) {
  if (text.empty()) return false;
  // strtod reports overflow only through errno and never clears it, so an old error would
  // otherwise reject a good number. The isfinite test below turns away "inf" and "nan", which
  // strtod accepts.
  errno = 0;
  char* end = nullptr;
  *out = std::strtod(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(*out);
}

// Running sums for one table line; the printing code divides them into means.
struct Tally {
  int races = 0;
  int wins = 0;
  int timeouts = 0;
  int timed = 0;
  double raceTime = 0.0;
  double cuts = 0.0;
  double gems = 0.0;
  void Add(const RaceRow& r) {
    ++races;
    wins += r.outcome == "win" ? 1 : 0;
    timeouts += r.outcome == "timeout" ? 1 : 0;
    // A negative time means nobody finished, so such a race stays out of both the sum and its
    // divisor. Times of 20, 30 and -1 give a mean of 25 over two timed races, not three.
    if (r.raceTime >= 0.0) {
      ++timed;
      raceTime += r.raceTime;
    }
    cuts += r.playerCuts;
    gems += r.gems;
  }
};

}  // namespace

std::string CsvHeader() {
  std::string h;
  for (size_t i = 0; i < kColumnCount; ++i) h += (i ? "," : "") + std::string(kColumns[i]);
  return h;
}

std::string CsvLine(const RaceRow& r) {
  // The negative "none" marker becomes an empty field, which ParseCsvLine turns back into -1.
  const auto time = [](double t) { return t < 0.0 ? std::string() : Fixed(t, 3); };
  // Outcome and winner go in unquoted because they are expected to be plain words. Difficulties
  // and the target are rounded to three decimals, so a row read back may differ slightly from the
  // one written.
  return Quoted(r.player) + "," + (r.season < 0 ? "" : std::to_string(r.season)) + "," +
         std::to_string(r.race) + "," + std::to_string(r.level) + "," + std::to_string(r.track) +
         "," + Quoted(r.leftBot) + "," + Quoted(r.rightBot) + "," + std::to_string(r.sequence) +
         "," + r.outcome + "," + r.winner + "," + time(r.raceTime) + "," +
         time(r.playerFinishTime) + "," + std::to_string(r.playerCuts) + "," +
         std::to_string(r.gems) + "," + Fixed(r.difficultyBefore, 3) + "," +
         Fixed(r.difficultyAfter, 3) + "," + std::to_string(r.wins) + "," +
         std::to_string(r.losses) + "," + Fixed(r.targetWinrate, 3);
}

bool ParseCsvLine(const std::string& line, RaceRow* row, std::string* why) {
  std::vector<std::string> f;
  if (!SplitCsv(line, &f)) {
    *why = "a quoted field is not closed";
    return false;
  }
  // Checked before any indexing, since everything below reads f[0] to f[18] without a bounds test.
  if (f.size() != kColumnCount) {
    *why = "expected " + std::to_string(kColumnCount) + " fields, got " + std::to_string(f.size());
    return false;
  }
  // Fields are gathered in a local row and copied out only at the end, so a bad line leaves the
  // caller's row untouched.
  RaceRow r;
  // The index picks both the field and its column name, so the error message names the right
  // column.
  const auto integer = [&](size_t i, int* out) {
    if (ReadInt(f[i], out)) return true;
    *why = std::string(kColumns[i]) + ": expected a whole number, got '" + f[i] + "'";
    return false;
  };
  const auto number = [&](size_t i, double* out, bool optional) {
    if (optional && f[i].empty()) {
      *out = -1.0;
      return true;
    }
    if (ReadDouble(f[i], out)) return true;
    *why = std::string(kColumns[i]) + ": expected a number, got '" + f[i] + "'";
    return false;
  };
  r.player = f[0];
  if (f[1].empty())
    r.season = -1;
  else if (!integer(1, &r.season))
    return false;
  // ReadDouble fills doubles while the row keeps floats, so these three pass through temporaries
  // and are narrowed at the end.
  double before = 0.0, after = 0.0, target = 0.0;
  if (!integer(2, &r.race) || !integer(3, &r.level) || !integer(4, &r.track)) return false;
  r.leftBot = f[5];
  r.rightBot = f[6];
  if (!integer(7, &r.sequence)) return false;
  r.outcome = f[8];
  if (r.outcome != "win" && r.outcome != "lose" && r.outcome != "timeout") {
    *why = "outcome: expected win, lose or timeout, got '" + f[8] + "'";
    return false;
  }
  r.winner = f[9];
  // The chain stops at the first bad field, so `why` describes the leftmost one in this group.
  if (!number(10, &r.raceTime, true) || !number(11, &r.playerFinishTime, true) ||
      !integer(12, &r.playerCuts) || !integer(13, &r.gems) || !number(14, &before, false) ||
      !number(15, &after, false) || !integer(16, &r.wins) || !integer(17, &r.losses) ||
      !number(18, &target, false))
    return false;
  r.difficultyBefore = static_cast<float>(before);
  r.difficultyAfter = static_cast<float>(after);
  r.targetWinrate = static_cast<float>(target);
  *row = r;
  return true;
}

bool WriteCsv(const std::string& path, const std::vector<RaceRow>& rows, std::string* why) {
  // Binary mode keeps line ends as a bare "\n" on every platform, and an existing file is emptied
  // on opening.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *why = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string text = CsvHeader() + "\n";
  for (const RaceRow& r : rows) text += CsvLine(r) + "\n";
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Saved now because fclose may overwrite errno. fclose comes first in the test below so that the
  // file is closed even after a short write, and because buffered data may fail to reach the disk
  // only then.
  const int err = errno;
  if (std::fclose(f) != 0 || !ok) {
    *why = "cannot write " + path + ": " + std::strerror(ok ? errno : err);
    return false;
  }
  return true;
}

bool ReadCsv(const std::string& path, std::vector<RaceRow>* rows, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = path + ": cannot read the file";
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Files whose lines end in "\r\n" are read too; without this the header comparison would fail
    // on the stray "\r".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1) {
      if (line != CsvHeader()) {
        *why = path + ":1: not a holdrun-sim CSV (expected the header " + CsvHeader() + ")";
        return false;
      }
      continue;
    }
    // Blank lines are skipped but still counted, so line numbers in errors match the file.
    if (line.empty()) continue;
    RaceRow r;
    std::string what;
    if (!ParseCsvLine(line, &r, &what)) {
      *why = path + ":" + std::to_string(number) + ": " + what;
      return false;
    }
    // Rows are appended as they are read, so after a failure the caller's list still holds those
    // before the bad line.
    rows->push_back(r);
  }
  if (number == 0) {
    *why = path + ": empty, not a holdrun-sim CSV";
    return false;
  }
  return true;
}

void PrintSummary(std::FILE* out, const std::vector<RaceRow>& rows) {
  // One table per player model and kind of run (single races, seasons), in the order they come.
  std::vector<std::pair<std::string, bool>> groups;
  for (const RaceRow& r : rows) {
    const std::pair<std::string, bool> g{r.player, r.season >= 0};
    // The linear search keeps the groups in order of first appearance, which a sorted set would
    // lose.
    if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
  }
  for (const auto& group : groups) {
    const std::string& player = group.first;
    std::vector<const RaceRow*> mine;
    for (const RaceRow& r : rows)
      if (r.player == player && (r.season >= 0) == group.second) mine.push_back(&r);
    Tally all;
    std::set<int> levels, seasons;
    for (const RaceRow* r : mine) {
      all.Add(*r);
      levels.insert(r->level);
      if (r->season >= 0) seasons.insert(r->season);
    }
    // Many levels are shown in blocks of ten, so the table stays one screen long.
    const bool blocks = levels.size() > 12;
    std::map<int, Tally> byLevel;
    // With blocks, levels 1 to 10 share key 0 and level 11 starts key 1; the label below reverses
    // this, so key 1 prints as "11-20".
    for (const RaceRow* r : mine) byLevel[blocks ? (r->level - 1) / 10 : r->level].Add(*r);

    std::fprintf(out, "\n%s: %d %srace%s", player.c_str(), all.races, group.second ? "" : "single ",
                 all.races == 1 ? "" : "s");
    if (!seasons.empty())
      std::fprintf(out, " in %zu season%s", seasons.size(), seasons.size() == 1 ? "" : "s");
    std::fprintf(out, ", win rate %.2f\n", all.races ? double(all.wins) / all.races : 0.0);
    std::fprintf(out, "  %-9s %6s %9s %9s %6s %6s %9s\n", blocks ? "levels" : "level", "races",
                 "win rate", "length s", "cuts", "gems", "timeouts");
    for (const auto& [key, t] : byLevel) {
      const std::string label =
          blocks ? std::to_string(key * 10 + 1) + "-" + std::to_string(key * 10 + 10)
                 : std::to_string(key);
      const std::string length = t.timed ? Fixed(t.raceTime / t.timed, 1) : "-";
      std::fprintf(out, "  %-9s %6d %9.2f %9s %6.2f %6.1f %9d\n", label.c_str(), t.races,
                   double(t.wins) / t.races, length.c_str(), t.cuts / t.races, t.gems / t.races,
                   t.timeouts);
    }
    if (seasons.empty()) continue;
    // How each season settled: its second half's win rate and difficulty.
    std::map<int, int> length;
    // A season's length is its highest race index plus one, which does not depend on row order. A
    // new map entry starts at 0.
    for (const RaceRow* r : mine)
      if (r->season >= 0) length[r->season] = std::max(length[r->season], r->race + 1);
    int lateRaces = 0, lateWins = 0;
    double lateDifficulty = 0.0, endDifficulty = 0.0;
    std::map<int, const RaceRow*> last;
    float target = 0.0f;
    for (const RaceRow* r : mine) {
      if (r->season < 0) continue;
      target = r->targetWinrate;
      // Indexing the map creates a null pointer for a season not seen yet, so the null test must
      // precede the comparison.
      if (!last[r->season] || last[r->season]->race < r->race) last[r->season] = r;
      // Integer division gives an odd season's middle race to the second half: with 5 races,
      // indices 0 and 1 are skipped and 2 to 4 count, printed as "races 3-5".
      if (r->race < length[r->season] / 2) continue;
      ++lateRaces;
      lateWins += r->outcome == "win" ? 1 : 0;
      lateDifficulty += r->difficultyAfter;
    }
    // The end figure averages one value per season, its last race, whereas the late figure
    // averages over races, so longer seasons weigh more there.
    for (const auto& [season, r] : last) endDifficulty += r->difficultyAfter;
    const int n = length.begin()->second;
    const bool same =
        std::all_of(length.begin(), length.end(), [n](const auto& kv) { return kv.second == n; });
    // Race numbers are printed only when all seasons have the same length, as one range would not
    // fit them otherwise.
    const std::string half =
        same ? "races " + std::to_string(n / 2 + 1) + "-" + std::to_string(n) : "second halves";
    if (lateRaces > 0)
      std::fprintf(out,
                   "  season: win rate over %s %.3f (target %.2f); stored difficulty there %.3f "
                   "on average, %.3f at the end\n",
                   half.c_str(), double(lateWins) / lateRaces, target, lateDifficulty / lateRaces,
                   endDifficulty / static_cast<double>(last.size()));
  }
}

}  // namespace sim
