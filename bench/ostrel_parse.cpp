// Parsing URI references side by side with Boost.URL (parse_uri_reference) and uriparser
// (uriParseSingleUriExA), over four classes of input: absolute URIs, relative references,
// URIs with an IPv6 host, and URIs with a long query. Each benchmark cycles through the
// texts of its class; every library accepts every text (checked before the runs).
//
// Ostrel builds the whole record (strings for every part); Boost.URL returns a view of
// offsets into the text; uriparser fills a structure of text ranges, freed after each parse.
#include <benchmark/benchmark.h>
#include <uriparser/Uri.h>

#include <boost/url/parse.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Ostrel.hpp"

namespace {

enum Class { Absolute, Relative, IPv6, LongQuery };

std::vector<std::string> makeTexts(Class c) {
  switch (c) {
    case Absolute:
      return {"http://www.example.com/path/to/resource?x=1#frag",
              "https://user:secret@example.org:8443/a/b/c/d.html?q=search&lang=en",
              "ftp://ftp.is.co.za/rfc/rfc1808.txt",
              "mailto:John.Doe@example.com",
              "urn:oasis:names:specification:docbook:dtd:xml:4.1.2",
              "http://192.168.0.1:8080/index.html",
              "file:///usr/share/doc/README",
              "https://en.wikipedia.org/wiki/Uniform_Resource_Identifier#Syntax"};
    case Relative:
      return {"../a/b?x=1", "/path/only/here",  "//cdn.example.com/lib.js",
              "g;x?y#s",    "./this:that",      "?query=only",
              "#fragment",  "a/b/c/d/e/f/g.png"};
    case IPv6:
      return {"http://[2001:db8::7]/c=GB?objectClass?one",
              "http://[::1]:8080/",
              "https://[2001:0db8:85a3:0000:0000:8a2e:0370:7334]/index.html",
              "http://[::ffff:192.0.2.128]/",
              "ldap://[fe80::a:b:c:d]:389/dc=example",
              "http://[1:2:3:4:5:6:7:8]/x",
              "coap://[2001:db8::2:1]/sensors",
              "http://[2001:db8:0:0:1:0:0:1]/path"};
    case LongQuery: {
      std::vector<std::string> v;
      for (int n : {256, 1024, 4096}) {
        std::string s = "https://api.example.com/v1/search?";
        for (int k = 0; static_cast<int>(s.size()) < n; ++k) {
          s += "key" + std::to_string(k) + "=value%20" + std::to_string(k * 7) + "&";
        }
        s += "end=1#top";
        v.push_back(s);
      }
      return v;
    }
  }
  return {};
}

const std::vector<std::string>& texts(Class c) {
  static const std::vector<std::string> all[4] = {makeTexts(Absolute), makeTexts(Relative),
                                                  makeTexts(IPv6), makeTexts(LongQuery)};
  return all[c];
}

bool uriparserAccepts(const std::string& s) {
  UriUriA u;
  const char* err = nullptr;
  const int r = uriParseSingleUriExA(&u, s.data(), s.data() + s.size(), &err);
  if (r == URI_SUCCESS) uriFreeUriMembersA(&u);
  return r == URI_SUCCESS;
}

// Every library must accept every text, or the comparison is void.
void checkCorpus() {
  for (Class c : {Absolute, Relative, IPv6, LongQuery}) {
    for (const std::string& s : texts(c)) {
      const bool ours = Ostrel::isURIReference(s);
      const bool boost = boost::urls::parse_uri_reference(s).has_value();
      const bool up = uriparserAccepts(s);
      if (!ours || !boost || !up) {
        std::fprintf(stderr, "corpus text refused (ostrel %d, boost %d, uriparser %d): %s\n", ours,
                     boost, up, s.c_str());
        std::abort();
      }
    }
  }
}

// Runs parse over the texts of class c in turn, one text per iteration.
template <class F>
void cycle(benchmark::State& st, Class c, F parse) {
  const auto& ts = texts(c);
  std::size_t i = 0;
  for (auto _ : st) {
    auto r = parse(ts[i]);
    benchmark::DoNotOptimize(r);
    if (++i == ts.size()) i = 0;
  }
  std::size_t bytes = 0;
  for (const auto& t : ts) bytes += t.size();
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * bytes / ts.size()));
}

void BM_Ostrel(benchmark::State& st, Class c) {
  cycle(st, c, [](const std::string& s) { return Ostrel::parseURIReference(s); });
}

// The grammar alone: positions only, no record built.
void BM_OstrelTest(benchmark::State& st, Class c) {
  cycle(st, c, [](const std::string& s) { return Ostrel::isURIReference(s); });
}

void BM_BoostURL(benchmark::State& st, Class c) {
  cycle(st, c, [](const std::string& s) { return boost::urls::parse_uri_reference(s); });
}

void BM_Uriparser(benchmark::State& st, Class c) {
  cycle(st, c, [](const std::string& s) {
    UriUriA u;
    const char* err = nullptr;
    const int r = uriParseSingleUriExA(&u, s.data(), s.data() + s.size(), &err);
    uriFreeUriMembersA(&u);
    return r;
  });
}

#define QX_URI_BENCH(cls)                     \
  BENCHMARK_CAPTURE(BM_Ostrel, cls, cls);     \
  BENCHMARK_CAPTURE(BM_OstrelTest, cls, cls); \
  BENCHMARK_CAPTURE(BM_BoostURL, cls, cls);   \
  BENCHMARK_CAPTURE(BM_Uriparser, cls, cls)

QX_URI_BENCH(Absolute);
QX_URI_BENCH(Relative);
QX_URI_BENCH(IPv6);
QX_URI_BENCH(LongQuery);

}  // namespace

int main(int argc, char** argv) {
  checkCorpus();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
