// An incremental, byte-oriented XML reader that looks for the first start tag
// of one element name. Everything before it is scanned, checked only as far as
// markup structure and end-tag nesting go, and forgotten; the wanted start tag
// is the only construct kept whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vtproj {

// What the reader keeps is bounded far above any real project; past a bound
// the document is refused with a fault.
struct XmlPullLimits {
  std::size_t name_bytes = 64 * 1024;                  // a start tag's name, an end tag
  std::size_t wanted_tag_bytes = 16 * 1024 * 1024;     // the wanted start tag whole
  std::size_t open_elements_bytes = 64 * 1024 * 1024;  // open elements' names, 4 bytes more each
};

class XmlPullReader {
 public:
  using Limits = XmlPullLimits;

  enum class Status {
    reading,  // more input is needed
    found,    // the wanted start tag is complete: see tag_content()
    fault,    // the document is malformed before it: see fault()
    ended,    // the document ended without it
  };

  explicit XmlPullReader(std::string_view wanted_start_tag, Limits limits = {});

  // Scans the next piece of the document. Once the status is no longer
  // `reading`, further pieces are ignored.
  Status feed(std::string_view piece);
  // The document has ended.
  Status finish();

  Status status() const { return status_; }
  // The reader's description of the fault (valid when status() == fault).
  const std::string& fault() const { return fault_; }
  // The found tag's bytes between '<' and '>' (valid when status() == found),
  // and the document offset of its first byte.
  const std::string& tag_content() const { return tag_; }
  std::uint64_t tag_content_offset() const { return tag_offset_; }

 private:
  enum class State {
    text,
    after_lt,           // "<"
    after_bang,         // "<!"
    bang_keyword,       // "<!-", "<![" or "<!D": the rest of the keyword
    comment,            // inside "<!--"
    cdata,              // inside "<![CDATA["
    doctype,            // after "<!DOCTYPE"
    pi,                 // inside "<?"
    end_tag,            // inside "</"
    start_name,         // the name of a start or empty-element tag
    start_rest,         // the rest of a tag whose name is not wanted
    wanted_tag,         // the rest of a tag whose name is the wanted one
  };
  enum class Bang { comment, cdata, doctype };
  enum class Quote : char { none = 0, single = '\'', double_ = '"' };

  // Each step consumes a prefix of `in` and returns how many bytes it used.
  std::size_t step_text(std::string_view in);
  std::size_t step_after_lt(std::string_view in);
  std::size_t step_after_bang(std::string_view in);
  std::size_t step_bang_keyword(std::string_view in);
  std::size_t step_until_doubled(std::string_view in, char doubled);
  std::size_t step_doctype(std::string_view in);
  std::size_t step_pi(std::string_view in);
  std::size_t step_end_tag(std::string_view in);
  std::size_t step_start_name(std::string_view in);
  std::size_t step_start_rest(std::string_view in);
  std::size_t step_wanted_tag(std::string_view in);

  void close_start_tag(bool empty_element);
  void close_end_tag();
  void fail(std::string description);
  void fail_unclosed(Bang bang);
  void fail_name_too_long();
  // Scans tag bytes for the '>' that is not inside a quoted value, updating
  // the quote state. Returns its index or npos.
  std::size_t find_tag_end(std::string_view in);
  // The name of the innermost open element; there must be one.
  std::string_view innermost_open() const;

  std::string wanted_;
  Limits limits_;
  Status status_ = Status::reading;
  State state_ = State::text;
  std::uint64_t offset_ = 0;  // document offset of the next byte fed

  // Open elements, innermost last: each name followed by its length in
  // kLengthBytes bytes, so that one bounded buffer holds the whole stack.
  static constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);
  std::string open_names_;

  // Per-construct scratch state.
  Bang bang_ = Bang::comment;
  std::size_t keyword_matched_ = 0;  // bytes of the bang keyword seen so far
  int run_ = 0;                      // trailing '-' or ']' seen (capped at 2)
  bool pi_prev_question_ = false;
  bool pi_empty_ = true;
  std::uint64_t doctype_depth_ = 0;
  bool doctype_has_name_ = false;
  Quote quote_ = Quote::none;
  char last_tag_byte_ = 0;  // last byte of the tag content so far (0: none)
  std::string name_;         // start-tag name or end-tag content

  std::string fault_;
  std::string tag_;
  std::uint64_t tag_offset_ = 0;
};

}  // namespace vtproj
