// Independent tasks on a few threads, their results taken in order.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace lumo::felles {

// Starts the tasks, in index order, on up to `traader` threads of their own; with one
// thread or one task they run on the caller's thread instead, each when `hent` first
// needs it. `hent(i)` waits for task i and returns its value or rethrows its error. On
// destruction the running tasks finish, the tasks not started are skipped, and the
// threads are joined.
template <class T>
struct Samtidig {
  Samtidig(std::vector<std::function<T()>> oppgaver, unsigned traader) {
    for (auto& o : oppgaver) {
      oppgaver_.emplace_back(std::move(o));
      svar_.push_back(oppgaver_.back().get_future());
    }
    const std::size_t antall = std::min<std::size_t>(traader, oppgaver_.size());
    if (antall < 2) return;
    try {
      for (std::size_t t = 0; t < antall; ++t) traader_.emplace_back([this] { arbeid(); });
    } catch (...) {
      stopp();
      throw;
    }
  }
  ~Samtidig() { stopp(); }
  Samtidig(const Samtidig&) = delete;
  Samtidig& operator=(const Samtidig&) = delete;

  T hent(std::size_t i) {
    if (traader_.empty())
      while (neste_ <= i) oppgaver_[neste_++]();
    return svar_[i].get();
  }

 private:
  std::vector<std::packaged_task<T()>> oppgaver_;
  std::vector<std::future<T>> svar_;
  std::atomic<std::size_t> neste_{0};
  std::atomic<bool> stoppet_{false};
  std::vector<std::thread> traader_;

  void arbeid() {
    while (!stoppet_) {
      const std::size_t i = neste_++;
      if (i >= oppgaver_.size()) return;
      oppgaver_[i]();
    }
  }
  void stopp() {
    stoppet_ = true;
    for (auto& t : traader_) t.join();
    traader_.clear();
  }
};

}  // namespace lumo::felles
