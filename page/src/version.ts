/** The application's version, shown in the About dialog. */
export const APP_VERSION: string = __APP_VERSION__;
