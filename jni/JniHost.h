/// The host reached through JNI: the host activity that handed itself over through
/// `initJNIBridge` (instance methods) and its class (static methods). The library's load hook
/// installs it, so that wherever a Java VM loads the library the game talks to the real host.
#pragma once

#include <jni.h>

#include "GloopHost.h"

/// The one JNI host.
GloopHost& jniHost();

/// Stores a new global reference to `activity` as the host activity; later calls reach it. The
/// global reference before it is deleted, so a replaced activity can be collected; a call on
/// another thread works on a local reference of its own and is not disturbed.
void setHostActivity(JNIEnv* env, jobject activity);
