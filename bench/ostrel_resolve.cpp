// Reference resolution and rendering side by side with Boost.URL (resolve into a url) and
// uriparser (uriAddBaseUriA, then uriToStringA), over the references of RFC 3986 section 5.4
// against its base "http://a/b/c/d;p?q". The text benchmarks go from the reference text to
// the target text (parse, resolve, render) in every library (without "../../../g" and "/../g", for
// which Boost.URL keeps a ".." above the root); the record benchmarks time
// Ostrel's steps alone: resolution of parsed records, rendering, relative references, and
// percent-decoding. BM_OstrelRelativeFromDeep makes a relative reference between two paths
// that share k directory segments: its time per segment must stay flat as k grows.
#include <benchmark/benchmark.h>
#include <uriparser/Uri.h>

#include <boost/url.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Ostrel.hpp"

namespace {

const std::string kBase = "http://a/b/c/d;p?q";

const std::vector<std::string>& refs() {
  static const std::vector<std::string> v = {
      "g",      "./g",   "g/",     "/g",      "//g",       "?y",         "g?y",    "#s",  "g#s",
      "g?y#s",  ";x",    "g;x",    "g;x?y#s", "",          ".",          "./",     "..",  "../",
      "../g",   "../..", "../../", "../../g", "/./g",      "g.",         ".g",     "g..", "..g",
      "./../g", "./g/.", "g/./h",  "g/../h",  "g;x=1/./y", "g;x=1/../y", "g?y/./x"};
  return v;
}

std::string identity(const std::string& s) { return s; }

const Ostrel::URI& baseRecord() {
  static const Ostrel::URI b = *Ostrel::parseURI(kBase);
  return b;
}

const std::vector<Ostrel::URI>& refRecords() {
  static const std::vector<Ostrel::URI> v = [] {
    std::vector<Ostrel::URI> out;
    for (const auto& r : refs()) out.push_back(*Ostrel::parseURIReference(r));
    return out;
  }();
  return v;
}

template <class T, class F>
void cycle(benchmark::State& st, const std::vector<T>& items, F f) {
  std::size_t i = 0;
  for (auto _ : st) {
    auto r = f(items[i]);
    benchmark::DoNotOptimize(r);
    if (++i == items.size()) i = 0;
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()));
}

std::string ostrelText(const std::string& ref) {
  return Ostrel::uriToString(identity,
                             Ostrel::relativeTo(*Ostrel::parseURIReference(ref), baseRecord()));
}

std::string boostText(const boost::urls::url_view& base, const std::string& ref) {
  boost::urls::url dest;
  boost::urls::resolve(base, *boost::urls::parse_uri_reference(ref), dest);
  return std::string(dest.buffer());
}

std::string uriparserText(const UriUriA& base, const std::string& ref) {
  UriUriA rel, abs;
  const char* err = nullptr;
  uriParseSingleUriExA(&rel, ref.data(), ref.data() + ref.size(), &err);
  uriAddBaseUriA(&abs, &rel, &base);
  int chars = 0;
  uriToStringCharsRequiredA(&abs, &chars);
  std::string out(static_cast<std::size_t>(chars) + 1, '\0');
  uriToStringA(out.data(), &abs, chars + 1, nullptr);
  out.resize(static_cast<std::size_t>(chars));
  uriFreeUriMembersA(&rel);
  uriFreeUriMembersA(&abs);
  return out;
}

UriUriA uriparserBase() {
  UriUriA b;
  const char* err = nullptr;
  uriParseSingleUriExA(&b, kBase.data(), kBase.data() + kBase.size(), &err);
  return b;
}

// The three libraries must give the same targets, or the comparison is void.
void checkAgreement() {
  const boost::urls::url_view bb = *boost::urls::parse_uri(kBase);
  UriUriA ub = uriparserBase();
  for (const auto& r : refs()) {
    const std::string ours = ostrelText(r);
    const std::string boost = boostText(bb, r);
    const std::string up = uriparserText(ub, r);
    if (ours != boost || ours != up) {
      std::fprintf(stderr, "targets differ for %s: ostrel %s, boost %s, uriparser %s\n", r.c_str(),
                   ours.c_str(), boost.c_str(), up.c_str());
      std::abort();
    }
  }
  uriFreeUriMembersA(&ub);
}

void BM_OstrelResolveText(benchmark::State& st) { cycle(st, refs(), ostrelText); }

void BM_BoostURLResolveText(benchmark::State& st) {
  const boost::urls::url_view bb = *boost::urls::parse_uri(kBase);
  cycle(st, refs(), [&](const std::string& r) { return boostText(bb, r); });
}

void BM_UriparserResolveText(benchmark::State& st) {
  UriUriA ub = uriparserBase();
  cycle(st, refs(), [&](const std::string& r) { return uriparserText(ub, r); });
  uriFreeUriMembersA(&ub);
}

void BM_OstrelResolveRecords(benchmark::State& st) {
  cycle(st, refRecords(), [](const Ostrel::URI& r) { return Ostrel::relativeTo(r, baseRecord()); });
}

void BM_OstrelRender(benchmark::State& st) {
  const std::vector<Ostrel::URI> us = {
      *Ostrel::parseURI("https://user:secret@example.org:8443/a/b/c/d.html?q=s&l=en#x"),
      *Ostrel::parseURI(kBase), *Ostrel::parseURI("http://[2001:db8::7]/c=GB?objectClass?one")};
  cycle(st, us,
        [](const Ostrel::URI& u) { return Ostrel::uriToString(Ostrel::defaultUserInfoMap, u); });
}

void BM_OstrelRelativeFrom(benchmark::State& st) {
  std::vector<Ostrel::URI> targets;
  for (const auto& r : refRecords()) targets.push_back(Ostrel::relativeTo(r, baseRecord()));
  cycle(st, targets, [](const Ostrel::URI& t) { return Ostrel::relativeFrom(t, baseRecord()); });
}

// Two paths below k shared segments "x/", parting in their last two directories.
void BM_OstrelRelativeFromDeep(benchmark::State& st) {
  std::string shared;
  for (std::int64_t i = 0; i < st.range(0); ++i) shared += "x/";
  const Ostrel::URI target{"s:", Ostrel::URIAuth{"", "a", ""}, "/" + shared + "p/t", "", ""};
  const Ostrel::URI base{"s:", Ostrel::URIAuth{"", "a", ""}, "/" + shared + "q/r/u", "", ""};
  if (Ostrel::relativeFrom(target, base).uriPath != "../../p/t") std::abort();
  for (auto _ : st) {
    auto r = Ostrel::relativeFrom(target, base);
    benchmark::DoNotOptimize(r);
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()) * st.range(0));
}

void BM_OstrelUnescape(benchmark::State& st) {
  const std::vector<std::string> texts = {"caf%C3%A9%20au%20lait%2Fcr%C3%A8me",
                                          "%E2%82%AC100%20%F0%9F%98%80%25off",
                                          "plain-text-without-escapes-at-all"};
  cycle(st, texts, [](const std::string& s) { return Ostrel::unEscapeString(s); });
}

BENCHMARK(BM_OstrelResolveText);
BENCHMARK(BM_BoostURLResolveText);
BENCHMARK(BM_UriparserResolveText);
BENCHMARK(BM_OstrelResolveRecords);
BENCHMARK(BM_OstrelRender);
BENCHMARK(BM_OstrelRelativeFrom);
BENCHMARK(BM_OstrelRelativeFromDeep)->Arg(25000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OstrelUnescape);

}  // namespace

int main(int argc, char** argv) {
  checkAgreement();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
