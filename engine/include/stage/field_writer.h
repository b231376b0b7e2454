/// Where a node writes its own state for the headless runner's dump.
///
/// The engine core only declares the interface; the headless module writes the fields as JSON,
/// so that nodes (and the game's classes) describe themselves without a JSON library.
#pragma once

#include <string>

namespace stage {

/// One object of named fields. Names are the object's keys; a later field of the same name
/// replaces the earlier one. Inside a `list` the names are not used: each field is the next
/// element.
class FieldWriter {
 public:
  virtual ~FieldWriter() = default;
  /// A true/false field.
  virtual void add(const char* name, bool value) = 0;
  /// An integer field.
  virtual void add(const char* name, int value) = 0;
  /// A number field (floats widen to it).
  virtual void add(const char* name, double value) = 0;
  /// A text field.
  virtual void add(const char* name, const std::string& value) = 0;
  /// A text field from a C string (kept from turning into a bool).
  void add(const char* name, const char* value) { add(name, std::string(value ? value : "")); }
  /// The nested object `name`; the writer returned stays valid until the next `object` or
  /// `list` call on this one.
  virtual FieldWriter& object(const char* name) = 0;
  /// The nested list `name`, written through the returned writer (valid as for `object`).
  virtual FieldWriter& list(const char* name) = 0;
};

}  // namespace stage
