package android.view;

import stubs.Api;

public final class WindowInsets {
    public static final class Type {
        public static int statusBars() {
            Api.require("android/view/WindowInsets$Type.statusBars:()I");
            return 1;
        }

        public static int navigationBars() {
            Api.require("android/view/WindowInsets$Type.navigationBars:()I");
            return 2;
        }

        public static int systemBars() {
            Api.require("android/view/WindowInsets$Type.systemBars:()I");
            return 1 | 2 | 4;
        }

        private Type() {}
    }

    private WindowInsets() {}
}
