/*
 * Checks the text filter that picks sounds by their parameters. Writer builds a random expression
 * tree and spells it out as text; SoundFilter compiles the text and matches it against the raw
 * parameter bytes, while Expr::Holds evaluates the tree over values decoded beforehand. The two
 * paths share only the field table, so a disagreement on any sound points to the parsing, the
 * precedence or the reading of a field. Further tests cover the shown names, the binding of the
 * operators and the wording of refusals.
 */
#include "explore/SoundFilter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "explore/Explore.h"
#include "model/ParameterMap.h"

namespace ws::explore {
namespace {

using Values = std::array<int, kProgramFieldCount>;

Values Decoded(const AStation& program) {
  Values v;
  kProgramFields.Decode(program.params, v);
  return v;
}

// A random expression as a tree, written out as text and judged by hand over decoded values.
struct Expr {
  // The kind decides which members count: And and Or use both branches, Not uses left alone and
  // leaves right null, and Condition uses field, op and value.
  enum Kind { Condition, And, Or, Not } kind = Condition;
  std::unique_ptr<Expr> left, right;
  std::size_t field = 0;
  std::string op;
  int value = 0;

  bool Holds(const Values& v) const {
    switch (kind) {
      case And: return left->Holds(v) && right->Holds(v);
      case Or: return left->Holds(v) || right->Holds(v);
      case Not: return !left->Holds(v);
      case Condition: break;
    }
    const int x = v[field];
    if (op == "=") return x == value;
    if (op == "!=") return x != value;
    if (op == "<") return x < value;
    if (op == "<=") return x <= value;
    if (op == ">") return x > value;
    // Only ">=" is left here, the last of the six operators Make can choose.
    return x >= value;
  }
};

class Writer {
 public:
  explicit Writer(std::uint32_t seed) : random_(seed) {}

  std::unique_ptr<Expr> Make(int depth) {
    auto e = std::make_unique<Expr>();
    // Depth 0 always gives a condition, which ends the recursion. Above that, one pick in four is
    // a condition too, so trees differ in shape and may stop early.
    const int pick = depth == 0 ? 0 : Below(4);
    if (pick == 0) {
      e->field = static_cast<std::size_t>(Below(static_cast<int>(kProgramFields.size())));
      const ParamField& f = kProgramFields[e->field];
      static const char* const kOps[] = {"=", "!=", "<", "<=", ">", ">="};
      e->op = kOps[Below(6)];
      // Stays within the field's range, both ends included, because the filter refuses a number
      // outside it: for 0 to 127 this adds 0 to 127 to the minimum.
      e->value = f.minimum + Below(f.maximum - f.minimum + 1);
      return e;
    }
    e->kind = pick == 1 ? Expr::And : pick == 2 ? Expr::Or : Expr::Not;
    e->left = Make(depth - 1);
    if (e->kind != Expr::Not) e->right = Make(depth - 1);
    return e;
  }

  // Every operand in parentheses, so the text has the tree's shape whatever the precedence.
  std::string Text(const Expr& e) {
    // Spelling draws from the same generator as Make, so a second call for the same tree may give
    // a different text. Call it once and keep the result.
    switch (e.kind) {
      case Expr::And: return "(" + Text(*e.left) + ") " + Word("and") + " (" + Text(*e.right) + ")";
      case Expr::Or: return "(" + Text(*e.left) + ") " + Word("or") + " (" + Text(*e.right) + ")";
      case Expr::Not: return Word("not") + " (" + Text(*e.left) + ")";
      case Expr::Condition: break;
    }
    const ParamField& f = kProgramFields[e.field];
    std::string name;
    switch (Below(3)) {
      case 0: name = std::string(f.control); break;
      case 1: name = ParameterName(f); break;
      default: {
        name = ParameterName(f);
        const std::size_t space = name.rfind(' ');
        // Only the last space becomes a dot, which turns "Filter Res" into "Filter.Res"; earlier
        // spaces stay.
        if (space != std::string::npos && !f.caption.empty()) name[space] = '.';
      }
    }
    // The value indexes the items directly, with no minimum taken off, so this relies on fields
    // with items counting from 0.
    std::string value = f.items.empty() ? std::to_string(e.value) : std::string(f.items[static_cast<std::size_t>(e.value)]);
    return Quoted(Cased(name)) + (Below(2) ? " " : "") + e.op + " " + Quoted(Cased(value));
  }

 private:
  // The C++ standard fixes the output of mt19937 but not that of its distributions, so a plain
  // remainder keeps the draws alike across standard libraries.
  int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  std::string Word(std::string w) { return Cased(std::move(w)); }
  std::string Cased(std::string text) {
    if (Below(3) == 0) {
      // The cast is needed because toupper is undefined for negative values other than EOF, which
      // a plain char can hold.
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
  }
  // Quoted when it has to be, and at times when it need not be.
  std::string Quoted(const std::string& text) {
    // A space is not in this list: names of several words must also be understood without quotes.
    const bool must = text.find_first_of("()\"'=!<>") != std::string::npos;
    return must || Below(4) == 0 ? "\"" + text + "\"" : text;
  }
  std::mt19937 random_;
};

TEST(SoundFilter, PicksExactlyWhatAFilterOverTheDecodedParametersPicks) {
  std::vector<AStation> sounds;
  std::vector<Values> decoded;
  for (std::uint64_t seed = 0; seed < 10000; ++seed) {
    sounds.push_back(RandomProgram(seed));
    decoded.push_back(Decoded(sounds.back()));
  }
  Writer writer(20270104);
  for (int n = 0; n < 300; ++n) {
    // Depths 0 to 3 in turn; depth 3 allows up to eight conditions in one expression.
    const auto expr = writer.Make(n % 4);
    const std::string text = writer.Text(*expr);
    const auto filter = SoundFilter::Compile(text);
    ASSERT_TRUE(filter) << text << ": " << filter.error();
    for (std::size_t i = 0; i < sounds.size(); ++i) {
      ASSERT_EQ(filter->Matches(sounds[i].params), expr->Holds(decoded[i])) << text << " on sound " << i;
    }
  }
}

// Each row's shown name reaches that row and no other: changing only that field changes the answer.
TEST(SoundFilter, EveryParameterIsReachedByItsShownName) {
  for (std::size_t i = 0; i < kProgramFields.size(); ++i) {
    const ParamField& f = kProgramFields[i];
    if (!f.storedBack) continue;  // shown, never written: no program of ours differs in it alone
    const AStation program = RandomProgram(i);
    ProgramControls changed = DecodeProgram(program);
    const int value = changed.values[i];
    // The next value, or the minimum after the maximum: 5 becomes 6 and 127 becomes 0. It stays in
    // range and differs whenever the field has more than one value.
    changed.values[i] = value == f.maximum ? f.minimum : value + 1;
    AStation other = program;
    EncodeProgram(changed, other);
    const std::string shown = f.items.empty() ? std::to_string(value) : std::string(f.items[static_cast<std::size_t>(value)]);
    const auto filter = SoundFilter::Compile("\"" + ParameterName(f) + "\" = \"" + shown + "\"");
    ASSERT_TRUE(filter) << ParameterName(f) << ": " << filter.error();
    EXPECT_TRUE(filter->Matches(program.params)) << ParameterName(f);
    EXPECT_FALSE(filter->Matches(other.params)) << ParameterName(f);
  }
}

TEST(SoundFilter, AndBindsTighterThanOrAndNotTightest) {
  ProgramControls c = DecodeProgram(AStation{});
  c["cbArpOn"] = 1;
  c["udFltRes"] = 50;
  AStation program;
  EncodeProgram(c, program);
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Arpeggiator = on or Filter.Res > 100 and Filter.Res < 10", true},  // on or (false and true)
      {"(Arpeggiator = on or Filter.Res > 100) and Filter.Res < 10", false},
      {"not Arpeggiator = on and Filter.Res = 50", false},                 // (not on) and ...
      {"not (Arpeggiator = on and Filter.Res = 7)", true},
      {"Arpeggiator=off or not not Filter Res>=50", true},
  };
  for (const auto& [text, matches] : cases) {
    const auto filter = SoundFilter::Compile(text);
    ASSERT_TRUE(filter) << text << ": " << filter.error();
    EXPECT_EQ(filter->Matches(program.params), matches) << text;
  }
}

TEST(SoundFilter, RefusesWithAReasonAndTheNearestValidName) {
  // Each entry gives only a part of the expected message, as the check below searches for it.
  // Positions count from 1: in "Filter.Res ! 1" the name fills characters 1 to 10, so the '!' is
  // at 12.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Filter.Rez > 100", "no parameter is named 'Filter.Rez' (nearest: 'Filter Res')"},
      {"\"OSC 1 Wavefrom\" = Saw", "(nearest: 'OSC 1 Waveform')"},
      {"\"OSC 1 Waveform\" = Sawt", "'Sawt' is not a value of 'OSC 1 Waveform' (nearest: 'Saw'; it takes Sine, Tri, Saw, Pulse)"},
      {"Filter.Res > 200", "'Filter Res' takes 0 to 127, not 200"},
      {"Filter.Res > loud", "'Filter Res' takes a number from 0 to 127, not 'loud'"},
      {"Filter.Res 100", "'Filter Res' needs a comparison after it"},
      {"Filter.Res >", "'Filter Res >' needs a value"},
      {"(Filter.Res > 1", "the parenthesis at character 1 is not closed"},
      {"Filter.Res > 1)", "')' at character 15 closes no parenthesis"},
      {"Filter.Res > 1 and", "a condition is missing at the end"},
      {"Filter.Res ! 1", "'!' at character 12 stands only in '!='"},
      {"\"Filter Res > 1", "the quote at character 1 is not closed"},
      {"  ", "the expression is empty"},
  };
  for (const auto& [text, reason] : cases) {
    const auto filter = SoundFilter::Compile(text);
    ASSERT_FALSE(filter) << text;
    EXPECT_NE(filter.error().find(reason), std::string::npos) << text << ": " << filter.error();
  }
}

}  // namespace
}  // namespace ws::explore
