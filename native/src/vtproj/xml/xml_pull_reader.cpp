#include "vtproj/xml/xml_pull_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "vtproj/base/utf8.h"

namespace vtproj {
namespace {

constexpr std::string_view kUnknownMarkup = "syntax error: unknown or missed symbol in markup";
constexpr std::string_view kUnclosedPi =
    "syntax error: processing instruction or xml declaration not closed: `?>` not found before "
    "end of input";
constexpr std::string_view kUnclosedComment =
    "syntax error: comment not closed: `-->` not found before end of input";
constexpr std::string_view kUnclosedCdata =
    "syntax error: CDATA not closed: `]]>` not found before end of input";
constexpr std::string_view kUnclosedDoctype =
    "syntax error: DOCTYPE not closed: `>` not found before end of input";
constexpr std::string_view kUnclosedTag =
    "syntax error: tag not closed: `>` not found before end of input";
constexpr std::string_view kMissingDoctypeName =
    "ill-formed document: `<!DOCTYPE>` declaration does not contain a name of a document type";

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// How many `ch` bytes (at most 2) end the construct just before in[end],
// continuing into `carried` from earlier pieces when all of in[0, end) is `ch`.
int trailing_run(std::string_view in, std::size_t end, int carried, char ch) {
  int run = 0;
  while (run < 2 && end > 0 && in[end - 1] == ch) {
    ++run;
    --end;
  }
  if (run < 2 && end == 0) run = std::min(2, run + carried);
  return run;
}

// Grows `buffer` to hold `needed` bytes as appending would, but never beyond
// `limit`, so that a bounded buffer's memory is bounded by the same figure.
void reserve_within(std::string& buffer, std::size_t needed, std::size_t limit) {
  if (needed <= buffer.capacity()) return;
  buffer.reserve(std::min(std::max(needed, 2 * buffer.capacity()), limit));
}

std::size_t find_byte(std::string_view in, std::size_t from, char ch) {
  if (from >= in.size()) return std::string_view::npos;
  const void* hit = std::memchr(in.data() + from, ch, in.size() - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - in.data())
             : std::string_view::npos;
}

}  // namespace

XmlPullReader::XmlPullReader(std::string_view wanted_start_tag, Limits limits)
    : wanted_(wanted_start_tag), limits_(limits) {}

XmlPullReader::Status XmlPullReader::feed(std::string_view piece) {
  while (status_ == Status::reading && !piece.empty()) {
    std::size_t used = 0;
    switch (state_) {
      case State::text: used = step_text(piece); break;
      case State::after_lt: used = step_after_lt(piece); break;
      case State::after_bang: used = step_after_bang(piece); break;
      case State::bang_keyword: used = step_bang_keyword(piece); break;
      case State::comment: used = step_until_doubled(piece, '-'); break;
      case State::cdata: used = step_until_doubled(piece, ']'); break;
      case State::doctype: used = step_doctype(piece); break;
      case State::pi: used = step_pi(piece); break;
      case State::end_tag: used = step_end_tag(piece); break;
      case State::start_name: used = step_start_name(piece); break;
      case State::start_rest: used = step_start_rest(piece); break;
      case State::wanted_tag: used = step_wanted_tag(piece); break;
    }
    offset_ += used;
    piece.remove_prefix(used);
  }
  return status_;
}

XmlPullReader::Status XmlPullReader::finish() {
  if (status_ != Status::reading) return status_;
  switch (state_) {
    case State::text:
      // Elements still open at the end are not a fault.
      status_ = Status::ended;
      break;
    case State::after_bang: fail(std::string(kUnknownMarkup)); break;
    case State::bang_keyword: fail_unclosed(bang_); break;
    case State::comment: fail_unclosed(Bang::comment); break;
    case State::cdata: fail_unclosed(Bang::cdata); break;
    case State::doctype: fail_unclosed(Bang::doctype); break;
    case State::pi: fail(std::string(kUnclosedPi)); break;
    case State::after_lt:
    case State::end_tag:
    case State::start_name:
    case State::start_rest:
    case State::wanted_tag: fail(std::string(kUnclosedTag)); break;
  }
  return status_;
}

void XmlPullReader::fail(std::string description) {
  status_ = Status::fault;
  fault_ = std::move(description);
}

void XmlPullReader::fail_name_too_long() {
  fail("limit exceeded: the name `" + shorten_for_message(name_) + "` is longer than " +
       std::to_string(limits_.name_bytes) + " bytes");
}

void XmlPullReader::fail_unclosed(Bang bang) {
  switch (bang) {
    case Bang::comment: fail(std::string(kUnclosedComment)); break;
    case Bang::cdata: fail(std::string(kUnclosedCdata)); break;
    case Bang::doctype: fail(std::string(kUnclosedDoctype)); break;
  }
}

// Character data (and a byte order mark, which holds no '<') is skipped.
std::size_t XmlPullReader::step_text(std::string_view in) {
  std::size_t lt = find_byte(in, 0, '<');
  if (lt == std::string_view::npos) return in.size();
  state_ = State::after_lt;
  return lt + 1;
}

std::size_t XmlPullReader::step_after_lt(std::string_view in) {
  switch (in[0]) {
    case '!':
      state_ = State::after_bang;
      return 1;
    case '?':
      state_ = State::pi;
      // The '?' of "<?" may end the instruction only as part of "<??>"; a
      // bare "<?>" is an unclosed instruction.
      pi_prev_question_ = true;
      pi_empty_ = true;
      return 1;
    case '/':
      state_ = State::end_tag;
      name_.clear();
      return 1;
    default:
      state_ = State::start_name;
      name_.clear();
      quote_ = Quote::none;
      last_tag_byte_ = 0;
      tag_offset_ = offset_;
      return 0;  // the byte belongs to the tag's name
  }
}

// "<!" commits to a comment, CDATA or DOCTYPE by its next byte; a keyword
// that then goes wrong is reported as that construct being unclosed.
std::size_t XmlPullReader::step_after_bang(std::string_view in) {
  switch (in[0]) {
    case '-': bang_ = Bang::comment; break;
    case '[': bang_ = Bang::cdata; break;
    case 'D':
    case 'd': bang_ = Bang::doctype; break;
    default:
      fail(std::string(kUnknownMarkup));
      return 0;
  }
  state_ = State::bang_keyword;
  keyword_matched_ = 0;
  return 1;
}

std::size_t XmlPullReader::step_bang_keyword(std::string_view in) {
  std::string_view keyword = bang_ == Bang::comment ? "-" : bang_ == Bang::cdata ? "CDATA[" : "OCTYPE";
  std::size_t i = 0;
  while (i < in.size() && keyword_matched_ < keyword.size()) {
    char c = bang_ == Bang::doctype ? ascii_upper(in[i]) : in[i];
    if (c != keyword[keyword_matched_]) {
      fail_unclosed(bang_);
      return i;
    }
    ++keyword_matched_;
    ++i;
  }
  if (keyword_matched_ == keyword.size()) {
    run_ = 0;
    doctype_depth_ = 0;
    doctype_has_name_ = false;
    state_ = bang_ == Bang::comment ? State::comment : bang_ == Bang::cdata ? State::cdata : State::doctype;
  }
  return i;
}

// Comments end at "-->" and CDATA sections at "]]>": a '>' right after two
// `doubled` bytes, which may have arrived in earlier pieces.
std::size_t XmlPullReader::step_until_doubled(std::string_view in, char doubled) {
  for (std::size_t gt = find_byte(in, 0, '>'); gt != std::string_view::npos;
       gt = find_byte(in, gt + 1, '>')) {
    if (trailing_run(in, gt, run_, doubled) == 2) {
      state_ = State::text;
      return gt + 1;
    }
  }
  run_ = trailing_run(in, in.size(), run_, doubled);
  return in.size();
}

// Ends at the '>' that balances the declaration, so an internal subset with
// its own markup declarations is skipped whole.
std::size_t XmlPullReader::step_doctype(std::string_view in) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '>') {
      if (doctype_depth_ == 0) {
        if (!doctype_has_name_) {
          fail(std::string(kMissingDoctypeName));
          return i;
        }
        state_ = State::text;
        return i + 1;
      }
      --doctype_depth_;
    } else if (c == '<') {
      ++doctype_depth_;
    }
    if (!is_xml_space(c)) doctype_has_name_ = true;
  }
  return in.size();
}

std::size_t XmlPullReader::step_pi(std::string_view in) {
  for (std::size_t gt = find_byte(in, 0, '>'); gt != std::string_view::npos;
       gt = find_byte(in, gt + 1, '>')) {
    bool after_question = gt > 0 ? in[gt - 1] == '?' : pi_prev_question_;
    if (!after_question) continue;
    if (gt == 0 && pi_empty_) {
      fail(std::string(kUnclosedPi));
      return 0;
    }
    state_ = State::text;
    return gt + 1;
  }
  pi_prev_question_ = in.back() == '?';
  pi_empty_ = false;
  return in.size();
}

std::size_t XmlPullReader::step_end_tag(std::string_view in) {
  const std::size_t gt = find_byte(in, 0, '>');
  const std::size_t length = std::min(gt, in.size());
  if (name_.size() + length > limits_.name_bytes) {
    const std::size_t room = limits_.name_bytes - name_.size();
    name_.append(in.substr(0, room));
    fail_name_too_long();
    return room;
  }
  name_.append(in.substr(0, length));
  if (gt == std::string_view::npos) return in.size();
  close_end_tag();
  return gt + 1;
}

void XmlPullReader::close_end_tag() {
  // White space after the name does not take part in the comparison.
  std::size_t len = name_.size();
  while (len > 0 && is_xml_space(name_[len - 1])) --len;
  std::string_view found(name_.data(), len);
  if (open_names_.empty()) {
    fail("ill-formed document: close tag `</" + shorten_for_message(found) +
         ">` does not match any open tag");
    return;
  }
  const std::string_view expected = innermost_open();
  if (expected != found) {
    fail("ill-formed document: expected `</" + shorten_for_message(expected) + ">`, but `</" +
         shorten_for_message(found) + ">` was found");
    return;
  }
  open_names_.resize(open_names_.size() - expected.size() - kLengthBytes);
  state_ = State::text;
}

std::string_view XmlPullReader::innermost_open() const {
  std::uint32_t length = 0;
  std::memcpy(&length, open_names_.data() + open_names_.size() - kLengthBytes, kLengthBytes);
  return std::string_view(open_names_).substr(open_names_.size() - kLengthBytes - length, length);
}

// The name runs to the first white space, quotes included; a quote still
// opens a quoted run in which '>' does not end the tag.
std::size_t XmlPullReader::step_start_name(std::string_view in) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (is_xml_space(c)) {
      last_tag_byte_ = c;
      if (name_ == wanted_) {
        tag_ = name_;
        tag_.push_back(c);
        state_ = State::wanted_tag;
      } else {
        state_ = State::start_rest;
      }
      return i + 1;
    }
    if (c == '>' && quote_ == Quote::none) {
      close_start_tag(!name_.empty() && name_.back() == '/');
      return i + 1;
    }
    if (c == '"' || c == '\'') {
      if (quote_ == Quote::none) {
        quote_ = static_cast<Quote>(c);
      } else if (static_cast<char>(quote_) == c) {
        quote_ = Quote::none;
      }
    }
    if (name_.size() == limits_.name_bytes) {
      fail_name_too_long();
      return i;
    }
    name_.push_back(c);
  }
  return in.size();
}

std::size_t XmlPullReader::find_tag_end(std::string_view in) {
  std::size_t i = 0;
  while (i < in.size()) {
    if (quote_ != Quote::none) {
      std::size_t close = find_byte(in, i, static_cast<char>(quote_));
      if (close == std::string_view::npos) return std::string_view::npos;
      quote_ = Quote::none;
      i = close + 1;
      continue;
    }
    char c = in[i];
    if (c == '>') return i;
    if (c == '"' || c == '\'') quote_ = static_cast<Quote>(c);
    ++i;
  }
  return std::string_view::npos;
}

std::size_t XmlPullReader::step_start_rest(std::string_view in) {
  std::size_t gt = find_tag_end(in);
  if (gt == std::string_view::npos) {
    last_tag_byte_ = in.back();
    return in.size();
  }
  char last = gt > 0 ? in[gt - 1] : last_tag_byte_;
  close_start_tag(last == '/');
  return gt + 1;
}

std::size_t XmlPullReader::step_wanted_tag(std::string_view in) {
  const std::size_t gt = find_tag_end(in);
  const std::size_t length = std::min(gt, in.size());
  if (tag_.size() + length > limits_.wanted_tag_bytes) {
    fail("limit exceeded: the `" + shorten_for_message(wanted_) + "` start tag is longer than " +
         std::to_string(limits_.wanted_tag_bytes) + " bytes");
    return 0;
  }
  reserve_within(tag_, tag_.size() + length, limits_.wanted_tag_bytes);
  tag_.append(in.substr(0, length));
  if (gt == std::string_view::npos) return in.size();
  if (tag_.back() == '/') {
    // An empty-element tag of the wanted name is not its start tag.
    tag_.clear();
    state_ = State::text;
  } else {
    status_ = Status::found;
  }
  return gt + 1;
}

void XmlPullReader::close_start_tag(bool empty_element) {
  state_ = State::text;
  if (empty_element) return;
  if (name_ == wanted_) {
    tag_ = name_;
    status_ = Status::found;
    return;
  }
  const std::size_t needed = open_names_.size() + name_.size() + kLengthBytes;
  if (needed > limits_.open_elements_bytes) {
    fail("limit exceeded: the open elements take more than " +
         std::to_string(limits_.open_elements_bytes) + " bytes at `<" + shorten_for_message(name_) +
         ">`");
    return;
  }
  reserve_within(open_names_, needed, limits_.open_elements_bytes);
  const auto length = static_cast<std::uint32_t>(name_.size());
  open_names_.append(name_);
  open_names_.append(reinterpret_cast<const char*>(&length), kLengthBytes);
}

}  // namespace vtproj
