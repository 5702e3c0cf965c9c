/*
 * Compiles a text condition into a tree of nodes held in one vector, then evaluates that tree
 * against a program's parameters. Tokens cuts the text up, and FilterParser descends through
 * Expression, Term and Factor to Condition, handing node indexes back up, so operands stand before
 * the node that joins them. Names resolve through a table built on first use and values are
 * checked while parsing, so Matches walks from root_ without handling text. The first fault
 * travels up as an empty optional, with its reason in error_ until Parse returns it.
 */
#include "explore/SoundFilter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>

namespace ws::explore {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Lower case, dots as spaces, runs of spaces as one, none at the ends: "Filter.Res" and
// "filter  res" are the same name, as are "Mixer Ext. in" and "mixer.ext in".
std::string NameKey(std::string_view text) {
  std::string out;
  for (const char raw : text) {
    const char c = raw == '.' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(raw)));
    // Dropping a space at the start or after another space trims the front and collapses runs. One
    // space can still remain at the end, which the loop below removes.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Levenshtein distance in a single row: when pass i begins, row[j] is the cost of turning the
// first i - 1 characters of a into the first j of b. "rez" against "res" gives 1, and an empty
// string costs the other's length.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before the overwrite, because the next column needs the previous pass's value here
      // as its diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Of the candidates, the one nearest to `text` in edits, ignoring case (the first of equals).
std::string Nearest(std::string_view text, const std::vector<std::string>& candidates) {
  const std::string key = NameKey(text);
  std::string best;
  // Larger than any real distance, so the first candidate is taken whatever it costs. With no
  // candidates the result is an empty string.
  std::size_t bestDistance = std::string::npos;
  for (const std::string& candidate : candidates) {
    const std::size_t d = EditDistance(key, NameKey(candidate));
    if (d < bestDistance) {
      bestDistance = d;
      best = candidate;
    }
  }
  return best;
}

// Every name a condition may give each row.
struct ParameterNames {
  std::map<std::string, std::size_t, std::less<>> byKey;
  std::vector<std::string> shown;  // per row, as refusals suggest it
  ParameterNames() {
    for (std::size_t i = 0; i < kProgramFields.size(); ++i) {
      const ParamField& f = kProgramFields[i];
      shown.push_back(ParameterName(f));
      // emplace leaves an existing key alone, so a name shared by several rows stays with the
      // earliest of them.
      byKey.emplace(NameKey(shown.back()), i);
      byKey.emplace(Lower(f.control), i);
      if (!f.altControl.empty()) byKey.emplace(Lower(f.altControl), i);
    }
  }
};

const ParameterNames& Names() {
  // Built on the first call and kept until the program ends, so references into it stay valid
  // while parsing.
  static const ParameterNames names;
  return names;
}

enum class TokenKind { Word, Quoted, Open, Close, Compare, End };

struct Token {
  TokenKind kind;
  std::string text;
  std::size_t at;  // where it starts, from 1, for the reasons
};

// These characters end an unquoted word even without a space, so "Res>100" splits into three
// tokens. A name or value that contains one has to be quoted.
bool IsSpecial(char c) {
  return c == '(' || c == ')' || c == '"' || c == '\'' || c == '=' || c == '!' || c == '<' || c == '>';
}

Result<std::vector<Token>> Tokens(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const std::size_t at = i + 1;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '(' || c == ')') {
      tokens.push_back({c == '(' ? TokenKind::Open : TokenKind::Close, std::string(1, c), at});
      ++i;
    } else if (c == '"' || c == '\'') {
      const std::size_t end = text.find(c, i + 1);
      if (end == std::string_view::npos) {
        return Status::Fail("the quote at character " + std::to_string(at) + " is not closed");
      }
      tokens.push_back({TokenKind::Quoted, std::string(text.substr(i + 1, end - i - 1)), at});
      i = end + 1;
    } else if (c == '=' || c == '<' || c == '>' || c == '!') {
      std::string op(1, c);
      // A following '=' joins '<', '>' and '!' but not another '='. "==" therefore becomes two
      // comparisons, and the parser refuses the second because it stands where a value should.
      if (i + 1 < text.size() && text[i + 1] == '=' && c != '=') op += '=';
      if (op == "!") return Status::Fail("'!' at character " + std::to_string(at) + " stands only in '!='");
      tokens.push_back({TokenKind::Compare, op, at});
      i += op.size();
    } else {
      // The first character is neither a space nor special, so the word has at least one character
      // and the outer loop moves on. Dots, slashes and signs stay inside it: "Filter.Res" is one
      // word.
      std::size_t end = i;
      while (end < text.size() && !IsSpecial(text[end]) && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
      tokens.push_back({TokenKind::Word, std::string(text.substr(i, end - i)), at});
      i = end;
    }
  }
  // The closing End token lets the parser look ahead without a bounds check: no rule takes it, so
  // next_ cannot pass it.
  tokens.push_back({TokenKind::End, "", text.size() + 1});
  return tokens;
}

// Quoted tokens don't count as keywords, so a name or value that reads "and", "or" or "not" can be
// given in quotes.
bool IsKeyword(const Token& t, std::string_view word) { return t.kind == TokenKind::Word && Lower(t.text) == word; }

}  // namespace

std::string ParameterName(const ParamField& field) {
  // A caption of spaces alone counts as empty, which leaves the group's name without a trailing
  // space.
  const std::string caption = Trimmed(field.caption);
  return caption.empty() ? std::string(field.group) : std::string(field.group) + " " + caption;
}

// Recursive descent over the tokens, building the filter's nodes; the first fault refuses.
class FilterParser {
 public:
  explicit FilterParser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  Result<SoundFilter> Parse() {
    SoundFilter filter;
    const auto root = Expression(filter);
    if (!root) return Status::Fail(error_);
    // Unquoted values take in the plain words after them, so what remains is a token such as a
    // stray parenthesis or a second comparison, or a word after a quoted value or a closing
    // parenthesis.
    if (Peek().kind != TokenKind::End) {
      return Status::Fail("'" + Peek().text + "' at character " + std::to_string(Peek().at) +
                          (Peek().kind == TokenKind::Close ? " closes no parenthesis" : " follows a whole condition: join conditions with 'and' or 'or'"));
    }
    filter.root_ = *root;
    return filter;
  }

 private:
  using Node = SoundFilter::Node;
  using NodeKind = SoundFilter::NodeKind;
  using Op = SoundFilter::Op;

  const Token& Peek() const { return tokens_[next_]; }
  const Token& Take() { return tokens_[next_++]; }

  std::optional<std::size_t> Fail(std::string reason) {
    error_ = std::move(reason);
    return std::nullopt;
  }

  // Hands back an index rather than a pointer, since a later push_back may move the nodes.
  static std::size_t Add(SoundFilter& filter, Node node) {
    filter.nodes_.push_back(node);
    return filter.nodes_.size() - 1;
  }

  // Each Term has gathered its own "and" chain before "or" is looked for, so "a or b and c"
  // becomes Or(a, And(b, c)). Chains group from the left: "a or b or c" is Or(Or(a, b), c).
  std::optional<std::size_t> Expression(SoundFilter& filter) {
    auto left = Term(filter);
    while (left && IsKeyword(Peek(), "or")) {
      Take();
      const auto right = Term(filter);
      if (!right) return right;
      left = Add(filter, {NodeKind::Or, *left, *right});
    }
    return left;
  }

  std::optional<std::size_t> Term(SoundFilter& filter) {
    auto left = Factor(filter);
    while (left && IsKeyword(Peek(), "and")) {
      Take();
      const auto right = Factor(filter);
      if (!right) return right;
      left = Add(filter, {NodeKind::And, *left, *right});
    }
    return left;
  }

  std::optional<std::size_t> Factor(SoundFilter& filter) {
    // Tested before a name is read, and it takes just one factor: "not a and b" means And(Not(a),
    // b). The recursion also accepts "not not a".
    if (IsKeyword(Peek(), "not")) {
      Take();
      const auto operand = Factor(filter);
      if (!operand) return operand;
      return Add(filter, {NodeKind::Not, *operand});
    }
    if (Peek().kind == TokenKind::Open) {
      const std::size_t at = Take().at;
      const auto inner = Expression(filter);
      if (!inner) return inner;
      if (Peek().kind != TokenKind::Close) {
        return Fail("the parenthesis at character " + std::to_string(at) + " is not closed");
      }
      Take();
      // Parentheses add no node, since the shape of the tree already holds the grouping.
      return inner;
    }
    return Condition(filter);
  }

  // Words up to the next comparison (a name) or the next and, or, parenthesis or end (a value).
  std::optional<std::string> Phrase(bool name) {
    // A quoted token is the whole phrase by itself and isn't joined with words beside it. Empty
    // quotes give an empty phrase, which is not the same as no phrase.
    if (Peek().kind == TokenKind::Quoted) return Take().text;
    std::string phrase;
    // In a name "and" and "or" are ordinary words. In a value they end the phrase and stay unread,
    // so that Term or Expression can join on them.
    while (Peek().kind == TokenKind::Word && (name || (!IsKeyword(Peek(), "and") && !IsKeyword(Peek(), "or")))) {
      if (!phrase.empty()) phrase += ' ';
      phrase += Take().text;
    }
    if (phrase.empty()) return std::nullopt;
    return phrase;
  }

  std::optional<std::size_t> Condition(SoundFilter& filter) {
    // The reference survives the calls below because tokens_ doesn't change during parsing. If
    // Phrase finds nothing it has taken nothing, so start is still the offending token.
    const Token& start = Peek();
    const auto name = Phrase(true);
    if (!name) {
      if (start.kind == TokenKind::End) return Fail("a condition is missing at the end");
      return Fail("'" + start.text + "' at character " + std::to_string(start.at) + " is not a parameter's name");
    }
    const ParameterNames& names = Names();
    const auto found = names.byKey.find(NameKey(*name));
    if (found == names.byKey.end()) {
      // A name followed by a value without the comparison between them.
      for (std::size_t cut = name->rfind(' '); cut != std::string::npos && cut > 0; cut = name->rfind(' ', cut - 1)) {
        // Words are dropped from the end until a known name is left: "Filter Res 100" is retried
        // as "Filter Res", so the refusal asks for a comparison instead of calling the name
        // unknown. The test cut > 0 keeps cut - 1 from wrapping round and restarting the search.
        const auto part = names.byKey.find(NameKey(name->substr(0, cut)));
        if (part != names.byKey.end()) {
          return Fail("'" + names.shown[part->second] + "' needs a comparison after it: =, !=, <, <=, >, >=");
        }
      }
      return Fail("no parameter is named '" + *name + "' (nearest: '" + Nearest(*name, names.shown) + "')");
    }
    const std::size_t field = found->second;
    const std::string& shownName = names.shown[field];
    if (Peek().kind != TokenKind::Compare) {
      return Fail("'" + shownName + "' needs a comparison after it: =, !=, <, <=, >, >=");
    }
    const std::string op = Take().text;
    const auto valueText = Phrase(false);
    if (!valueText) return Fail("'" + shownName + " " + op + "' needs a value");
    const auto value = Value(kProgramFields[field], shownName, *valueText);
    // Value has already put its reason in error_, so the empty result goes up as it is.
    if (!value) return std::nullopt;
    Node node;
    node.field = field;
    node.value = *value;
    // The last branch can only be ">=", because Tokens produces just these six spellings.
    node.op = op == "=" ? Op::Equal : op == "!=" ? Op::NotEqual : op == "<" ? Op::Less
            : op == "<=" ? Op::LessOrEqual : op == ">" ? Op::Greater : Op::GreaterOrEqual;
    return Add(filter, node);
  }

  std::optional<int> Value(const ParamField& f, const std::string& shownName, const std::string& text) {
    // A field with items takes an item's text, ignoring case and outer spaces, and yields its
    // index from 0. A number is accepted here only if an item reads that way.
    if (!f.items.empty()) {
      std::vector<std::string> items;
      for (std::size_t i = 0; i < f.items.size(); ++i) {
        items.push_back(Trimmed(f.items[i]));
        if (Lower(items.back()) == Lower(Trimmed(text))) return static_cast<int>(i);
      }
      std::string all;
      for (const std::string& item : items) all += (all.empty() ? "" : ", ") + item;
      error_ = "'" + text + "' is not a value of '" + shownName + "' (nearest: '" + Nearest(text, items) +
               "'; it takes " + all + ")";
      return std::nullopt;
    }
    const std::string range = std::to_string(f.minimum) + " to " + std::to_string(f.maximum);
    int number = 0;
    // from_chars doesn't accept a leading plus, so it is stepped over and "+12" reads as 12.
    const char* first = text.data() + (text.starts_with('+') ? 1 : 0);
    const auto [end, fault] = std::from_chars(first, text.data() + text.size(), number);
    // Both tests are needed: fault catches text without digits and numbers too large for int,
    // while the end test catches leftovers, as in "12a" or "1.5".
    if (fault != std::errc() || end != text.data() + text.size()) {
      error_ = "'" + shownName + "' takes a number from " + range + ", not '" + text + "'";
      return std::nullopt;
    }
    if (number < f.minimum || number > f.maximum) {
      error_ = "'" + shownName + "' takes " + range + ", not " + text;
      return std::nullopt;
    }
    return number;
  }

  std::vector<Token> tokens_;
  std::size_t next_ = 0;
  std::string error_;
};

Result<SoundFilter> SoundFilter::Compile(std::string_view expression) {
  auto tokens = Tokens(expression);
  if (!tokens) return Status::Fail(tokens.error());
  // A lone End token means the text was empty or nothing but white space.
  if (tokens->size() == 1) return Status::Fail("the expression is empty");
  return FilterParser(std::move(*tokens)).Parse();
}

// Needs a filter that came from Compile; a default-constructed one has no node for root_ to point
// at.
bool SoundFilter::Matches(const ProgramParams& params) const { return Evaluate(root_, params); }

// Operands have lower indexes than the node that joins them, so the recursion ends. "and" and "or"
// stop at the first operand that decides, leaving the other side's fields unread.
bool SoundFilter::Evaluate(std::size_t index, const ProgramParams& params) const {
  const Node& n = nodes_[index];
  switch (n.kind) {
    case NodeKind::And: return Evaluate(n.left, params) && Evaluate(n.right, params);
    case NodeKind::Or: return Evaluate(n.left, params) || Evaluate(n.right, params);
    case NodeKind::Not: return !Evaluate(n.left, params);
    case NodeKind::Condition: break;
  }
  const int v = kProgramFields.ShownAt(params, n.field);
  switch (n.op) {
    case Op::Equal: return v == n.value;
    case Op::NotEqual: return v != n.value;
    case Op::Less: return v < n.value;
    case Op::LessOrEqual: return v <= n.value;
    case Op::Greater: return v > n.value;
    case Op::GreaterOrEqual: return v >= n.value;
  }
  return false;
}

}  // namespace ws::explore
