/// Reference counting for every scene-graph object.
///
/// An object starts with one reference, owned by whoever created it. `autorelease()` hands that
/// reference to the autorelease pool, which gives it back at the end of the current frame, so a
/// factory can return a fresh object that dies unless someone retains it before the frame ends.
/// C++ owners hold a `RefPtr`. Game thread only.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "stage/log.h"

namespace stage {

/// Base of every reference-counted engine object.
class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  /// Takes one more reference (inline: the action manager and scheduler take one per entry
  /// and frame).
  void retain() {
    STAGE_ASSERT(referenceCount_ > 0, "retain of an object that is being destroyed");
    ++referenceCount_;
  }
  /// Gives one reference back; the object is deleted when the last one goes.
  void release();
  /// Hands one reference to the current autorelease pool (released at the end of the frame).
  Ref* autorelease();
  /// Number of references held right now (including those the pool holds).
  int referenceCount() const { return referenceCount_; }

 protected:
  /// Starts with one reference, owned by the creator.
  Ref() = default;

 private:
  int referenceCount_ = 1;
};

/// Owning smart pointer for C++ holders of a `Ref`: retains on construction and assignment,
/// releases on destruction.
template <class T>
class RefPtr {
 public:
  /// Empty pointer.
  RefPtr() = default;
  /// Retains `object` (which may be null).
  RefPtr(T* object) : object_(object) {  // NOLINT: implicit on purpose, like a raw pointer
    if (object_) object_->retain();
  }
  /// Shares the other pointer's object.
  RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
  /// Takes the other pointer's reference over.
  RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  /// Releases the held object.
  ~RefPtr() { reset(); }

  /// Holds the other pointer's object.
  RefPtr& operator=(const RefPtr& other) {  // NOLINT(bugprone-unhandled-self-assignment): reset retains first
    reset(other.object_);
    return *this;
  }
  /// Takes the other pointer's reference over.
  RefPtr& operator=(RefPtr&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
      if (old) old->release();
    }
    return *this;
  }
  /// Holds `object` (retained) instead of the current one.
  RefPtr& operator=(T* object) {
    reset(object);
    return *this;
  }

  /// Releases the held object and holds `object` (retained) instead.
  void reset(T* object = nullptr) {
    if (object) object->retain();
    T* old = std::exchange(object_, object);
    if (old) old->release();
  }
  /// The held object, or null.
  T* get() const { return object_; }
  /// Member access of the held object.
  T* operator->() const { return object_; }
  /// The held object by reference.
  T& operator*() const { return *object_; }
  /// True when an object is held.
  explicit operator bool() const { return object_ != nullptr; }
  /// Same object.
  bool operator==(const RefPtr& o) const { return object_ == o.object_; }
  /// Different objects.
  bool operator!=(const RefPtr& o) const { return object_ != o.object_; }
  /// Holds exactly `o`.
  bool operator==(const T* o) const { return object_ == o; }
  /// Does not hold `o`.
  bool operator!=(const T* o) const { return object_ != o; }

 private:
  T* object_ = nullptr;
};

/// Builds the objects that factories return (see `make`). A class whose constructor or `init`
/// is not public names it a friend: `friend struct stage::Maker;` (qualified outside `stage`,
/// else the declaration names a new class of the friend's own namespace).
struct Maker {
  /// True when `T` has an `init` that takes `Args` (looked up with Maker's access).
  template <class T, class... Args>
  static constexpr bool hasInit() {
    return decltype(initProbe<T, Args...>(0))::value;
  }

  /// See `make`.
  template <class T, class... Args>
  static T* make(Args&&... args) {
    T* object = nullptr;
    if constexpr (hasInit<T, Args...>()) {
      object = new T();
      if (!object->init(std::forward<Args>(args)...)) {
        object->release();
        return nullptr;
      }
    } else {
      object = new T(std::forward<Args>(args)...);
    }
    object->autorelease();
    return object;
  }

 private:
  template <class T, class... Args>
  static auto initProbe(int) -> decltype(std::declval<T&>().init(std::declval<Args>()...), std::true_type());
  template <class T, class... Args>
  static std::false_type initProbe(...);
};

/// The object a factory returns, autoreleased, or nullptr. A class with an `init` taking `args`
/// is default-constructed and set up by `init(args...)`; when that returns false the object is
/// given back and the result is nullptr. Any other class is constructed from `args`.
template <class T, class... Args>
T* make(Args&&... args) {
  return Maker::make<T>(std::forward<Args>(args)...);
}

}  // namespace stage
