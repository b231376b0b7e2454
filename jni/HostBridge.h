/// The bridge's one piece of state: the host activity object the host handed over through
/// `initJNIBridge`. Every instance-method call to the host is made on it.
#pragma once

#include <jni.h>

/// Stores a new global reference to `activity` as the host activity; later calls reach it. The
/// reference before it is kept (a call on another thread may still be using it).
void setHostActivity(JNIEnv* env, jobject activity);
