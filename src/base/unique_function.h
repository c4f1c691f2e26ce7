#ifndef TINDRAL_BASE_UNIQUE_FUNCTION_H_
#define TINDRAL_BASE_UNIQUE_FUNCTION_H_

#include <memory>
#include <type_traits>
#include <utility>

namespace tindral {

// An owning, move-only callable. Tasks own move-only things (a CommandCall
// above all), which std::function, needing copies, cannot hold.
template <typename Signature>
class UniqueFunction;

template <typename R, typename... Args>
class UniqueFunction<R(Args...)> {
 public:
  UniqueFunction() = default;

  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, UniqueFunction> &&
                                                    std::is_invocable_r_v<R, std::decay_t<F>&, Args...>>>
  UniqueFunction(F&& f)  // NOLINT: implicit by design
      : callable_(std::make_unique<Holder<std::decay_t<F>>>(std::forward<F>(f))) {}

  UniqueFunction(UniqueFunction&&) noexcept = default;
  UniqueFunction& operator=(UniqueFunction&&) noexcept = default;

  // REQUIRES: holds a callable.
  R operator()(Args... args) { return callable_->call(std::forward<Args>(args)...); }

  explicit operator bool() const { return callable_ != nullptr; }

 private:
  struct Callable {
    virtual ~Callable() = default;
    virtual R call(Args... args) = 0;
  };
  template <typename F>
  struct Holder final : Callable {
    explicit Holder(F&& f) : f(std::move(f)) {}
    explicit Holder(const F& f) : f(f) {}
    R call(Args... args) override { return f(std::forward<Args>(args)...); }
    F f;
  };

  std::unique_ptr<Callable> callable_;
};

}  // namespace tindral

#endif  // TINDRAL_BASE_UNIQUE_FUNCTION_H_
