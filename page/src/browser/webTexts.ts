/** The catalogue's [web] texts: what only the browser edition shows. */
export interface WebTexts {
  fixed_download: string;
  folder_access_question: string;
  folder_access_detail: string;
  button_choose_folder: string;
  button_download_instead: string;
  button_download: string;
  button_download_all: string;
  download_all_name: string;
  app_description: string;
  converter_unavailable: string;
  app_short_name: string;
  update_ready: string;
}
