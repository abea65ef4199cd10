#include "klima/tmy_hjelp.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "hjelp.hpp"
#include "klima/syntetisk.hpp"
#include "klima/tmy.hpp"

namespace lumo::test {

void lag_zip(const std::filesystem::path& sti, const std::vector<ZipOppforing>& oppforinger) {
  int kode = 0;
  zip_t* z = zip_open(sti.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &kode);
  if (!z) throw std::runtime_error("kan ikke lage zip");
  for (const auto& o : oppforinger) {
    const zip_flags_t koding = o.utf8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437;
    if (!o.navn.empty() && o.navn.back() == '/') {
      if (zip_dir_add(z, o.navn.substr(0, o.navn.size() - 1).c_str(), koding) < 0)
        throw std::runtime_error(zip_strerror(z));
      continue;
    }
    zip_source_t* kilde = zip_source_buffer(z, o.innhold.data(), o.innhold.size(), 0);
    const auto indeks = zip_file_add(z, o.navn.c_str(), kilde, koding | ZIP_FL_OVERWRITE);
    if (indeks < 0) throw std::runtime_error(zip_strerror(z));
    zip_set_file_compression(z, static_cast<zip_uint64_t>(indeks), o.lagret ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 1);
  }
  if (zip_close(z) != 0) throw std::runtime_error(zip_strerror(z));
}

std::string zip_med_storrelse(std::size_t storrelse) {
  TempKatalog tmp;
  auto lag = [&](std::size_t fyll) {
    std::string innhold(fyll, '\0');
    std::uint64_t x = 88172645463325252ULL;
    for (auto& c : innhold) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      c = static_cast<char>(x);
    }
    lag_zip(tmp / "a.zip", {{"fyll.bin", innhold, true, true}});
    return les(tmp / "a.zip");
  };
  const auto tom = lag(16).size() - 16;
  auto zip = lag(storrelse - tom);
  if (zip.size() != storrelse) throw std::runtime_error("zip fikk feil størrelse");
  return zip;
}

std::string enkel_epw(const std::string& sted, double bredde, double lengde, double hoyde) {
  std::string t = fmt::format("LOCATION,{},-,NOR,test,0,{},{},1,{}\r\n", sted, bredde, lengde, hoyde);
  for (int i = 0; i < 7; ++i) t += "HEADER\r\n";
  for (std::size_t h = 0; h < klima::timer_per_aar; ++h) {
    const int time = static_cast<int>(h % 24);
    const double glob = time >= 10 && time < 14 ? 100 : 0;
    t += fmt::format("2010,1,1,{},60, ,{},0,80,101325,0,0,300,{},{},{},0,0,0,0,180,3\r\n", time + 1,
                     klima::maaned_for_time(h) - 2, glob, glob / 2, glob / 2);
  }
  return t;
}

namespace {

std::string syntetisk(const std::string& sted, double bredde, double lengde, double forskyvning) {
  klima::SyntetiskSted s;
  s.sted = sted;
  s.breddegrad = bredde;
  s.lengdegrad = lengde;
  s.temperaturforskyvning = forskyvning;
  return klima::syntetisk_epw(s);
}

struct Arkivkatalog {
  TempKatalog tmp;
  TestArkiv arkiv;
  Arkivkatalog() {
    arkiv.katalog = tmp.sti;
    arkiv.arkiv = tmp.sti / std::string(klima::arkivnavn);
    auto tromso = syntetisk("Troms\xF8", tromso_bredde, tromso_lengde, -4);  // Latin-1 in the LOCATION line
    auto skadet = syntetisk("Skadet", 0, 0, 0);
    skadet.resize(skadet.find("2010,1,5,5,"));  // 100 hours
    std::string lesmeg(300'000, ' ');
    for (std::size_t i = 0; i < lesmeg.size(); ++i) lesmeg[i] = static_cast<char>('a' + (i * 7919 % 26));
    lag_zip(arkiv.arkiv,
            {
                {"EPW-TMYNO/", ""},
                {"TMYNO_Oslo_CERRA_1991-2020.txt", "ikke en værfil"},
                {"EPW-TMYNO/TMYNO_Oslo_CERRA_1991-2020.epw", syntetisk("Oslo", 59.91273, 10.74609, 0)},
                {"TMYNO_Bergen_CERRA_1991-2020.epw", enkel_epw("Bergen", bergen_bredde, bergen_lengde, 12.4)},
                {"EPW-TMYNO/TMYNO_Herøy_CERRA_1991-2020.epw", syntetisk("Herøy", 62.33, 5.63, 0.5)},
                {"TMYNO_Tromsø_CERRA_1991-2020.epw", tromso},
                {"TMYNO_Vard\xF8_CERRA_1991-2020.epw", syntetisk("Vardø", 70.37, 31.11, -5), false},
                {"TMYNO_Skadet_CERRA_1991-2020.epw", skadet},
                {"LESMEG.txt", lesmeg, true, true},
            });
    if (std::filesystem::file_size(arkiv.arkiv) <= klima::minste_arkivstorrelse)
      throw std::runtime_error("testarkivet er for lite");
  }
};

}  // namespace

const TestArkiv& test_arkiv() {
  static Arkivkatalog katalog;
  return katalog.arkiv;
}

// ---------------------------------------------------------------- local server

Tjener::Tjener(std::string svar) : svar_(std::move(svar)) {
  lytter_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adr{};
  adr.sin_family = AF_INET;
  adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  adr.sin_port = 0;
  if (::bind(lytter_, reinterpret_cast<sockaddr*>(&adr), sizeof adr) != 0 || ::listen(lytter_, 4) != 0)
    throw std::runtime_error("kan ikke starte testtjener");
  socklen_t len = sizeof adr;
  ::getsockname(lytter_, reinterpret_cast<sockaddr*>(&adr), &len);
  port = ntohs(adr.sin_port);
  traad_ = std::thread([this] {
    // Bounded: at most a few connections, and it stops when the test ends.
    for (int runde = 0; runde < 8 && !stopp_; ) {
      pollfd p{lytter_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const int kobling = ::accept(lytter_, nullptr, nullptr);
      if (kobling < 0) continue;
      ++runde;
      std::string foresporsel;
      std::array<char, 4096> buf{};
      while (foresporsel.find("\r\n\r\n") == std::string::npos) {
        pollfd q{kobling, POLLIN, 0};
        if (::poll(&q, 1, 2000) <= 0) break;
        const auto n = ::recv(kobling, buf.data(), buf.size(), 0);
        if (n <= 0) break;
        foresporsel.append(buf.data(), static_cast<std::size_t>(n));
      }
      const char* p_ = svar_.data();
      std::size_t igjen = svar_.size();
      while (igjen > 0) {
        const auto n = ::send(kobling, p_, igjen, MSG_NOSIGNAL);
        if (n <= 0) break;
        p_ += n;
        igjen -= static_cast<std::size_t>(n);
      }
      ::close(kobling);
    }
  });
}

Tjener::~Tjener() {
  stopp_ = true;
  if (traad_.joinable()) traad_.join();
  ::close(lytter_);
}

std::string Tjener::adresse() const { return fmt::format("http://127.0.0.1:{}/arkiv.zip", port); }

std::string http_svar(int status, const std::string& kropp) {
  return fmt::format("HTTP/1.1 {} X\r\nContent-Type: application/octet-stream\r\nContent-Length: {}\r\n"
                     "Connection: close\r\n\r\n",
                     status, kropp.size()) +
         kropp;
}

int lukket_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adr{};
  adr.sin_family = AF_INET;
  adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&adr), sizeof adr);
  socklen_t len = sizeof adr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&adr), &len);
  ::close(s);
  return ntohs(adr.sin_port);
}

}  // namespace lumo::test
