// Texts for the model comparison: URI-like texts assembled from pieces that reach every
// alternative of the grammar, their mutations, and strings over the grammar's punctuation.
#pragma once

#include <rapidcheck.h>

#include <string>
#include <vector>

namespace ostrel_test {

inline rc::Gen<std::string> pieceOf(std::vector<std::string> pieces) {
  return rc::gen::elementOf(std::move(pieces));
}

// A reference assembled from typical and borderline pieces.
inline rc::Gen<std::string> assembledReference() {
  return rc::gen::apply(
      [](std::string scheme, bool slashes, std::string user, std::string host, std::string port,
         std::string path, std::string query, std::string fragment) {
        std::string s = scheme;
        if (slashes) s += "//" + user + host + port;
        return s + path + query + fragment;
      },
      pieceOf({"", "", "http:", "s:", "a+b-c.d:", "A:", "1a:", "a_b:", "ab", "./a:"}),
      rc::gen::arbitrary<bool>(),
      pieceOf({"", "", "user:pw@", "@", "%41@", "u%zz@", "a@b@", ":@", "u:"}),
      pieceOf({"",
               "h",
               "example.com",
               "1.2.3.4",
               "1.2.3.256",
               "1.2.3.4x",
               "01.02.3.4",
               "[::1]",
               "[fe80::1%25eth0]",
               "[fe80::1%25]",
               "[::ffff:1.2.3.4]",
               "[v1.x]",
               "[vA.a:b]",
               "[1:2:3:4:5:6:7:8]",
               "[1::2:3]",
               "[::1",
               "h%41",
               "h%4",
               "[1:2:3:4:5:6:7:8:9]",
               "[::1.2.3.4%25z]"}),
      pieceOf({"", "", ":", ":80", ":0080", ":8x"}),
      pieceOf({"", "/", "/a/b", "//x", "a/b", "a:b/c", "/a%2fb", "/a%zz", "/.././a", "@x", "/a b",
               "/\xc3\xa9"}),
      pieceOf({"", "", "?", "?a=1&b=2/?x", "?%zz", "?a#"}),
      pieceOf({"", "", "#", "#x?y/z", "#a#b", "#%41"}));
}

// Insertions, deletions and replacements of single characters from the grammar's alphabet.
inline rc::Gen<std::string> mutated(rc::Gen<std::string> base) {
  return rc::gen::mapcat(std::move(base), [](std::string s) {
    return rc::gen::map(
        rc::gen::container<std::vector<std::tuple<int, std::size_t, char>>>(rc::gen::tuple(
            rc::gen::inRange(0, 3), rc::gen::arbitrary<std::size_t>(),
            rc::gen::elementOf(std::string("aAvVfF0129:/?#[]@%.-_~!$&'()*+,;= \x80")))),
        [s](const std::vector<std::tuple<int, std::size_t, char>>& edits) {
          std::string t = s;
          for (const auto& [kind, where, c] : edits) {
            const std::size_t at = t.empty() ? 0 : where % (t.size() + 1);
            if (kind == 0) {
              t.insert(t.begin() + static_cast<std::ptrdiff_t>(at), c);
            } else if (at < t.size()) {
              if (kind == 1) {
                t.erase(at, 1);
              } else {
                t[at] = c;
              }
            }
          }
          return t;
        });
  });
}

// Short strings over the grammar's punctuation, hexadecimal digits and a few other bytes.
inline rc::Gen<std::string> punctuationText() {
  return rc::gen::container<std::string>(
      rc::gen::elementOf(std::string("aAvf019:/?#[]@%.25-~!= \x80")));
}

// IPv6-like texts of up to about 15 pieces: hexadecimal groups, colons, dots and zone
// introducers.
inline rc::Gen<std::string> addressText() {
  return rc::gen::map(rc::gen::scale(0.15, rc::gen::container<std::vector<std::string>>(
                                               pieceOf({"1", "ab", "FFFF", "12345", ":", "::", ".",
                                                        "1.2.3.4", "256", "%25", "e", "g", "0"}))),
                      [](const std::vector<std::string>& parts) {
                        std::string s;
                        for (const auto& p : parts) s += p;
                        return s;
                      });
}

}  // namespace ostrel_test
