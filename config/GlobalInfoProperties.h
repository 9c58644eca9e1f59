// The one list of the store's properties, in the class's order.
// KX_INT(name): a 32-bit integer field cfg_name.
// KX_TEXT(name): a text field cfg_name that no file fills.
// KX_LANG(name): a text field cfg_name filled from the language file's key of the same name.
// KX_SET(name): a text field set_name filled from the settings file's key of the same name.
// KX_USB(name): a text field cfg_name of the playback medium group.
// Users define the macros they need; the others default to nothing.
#ifndef KX_INT
#define KX_INT(name)
#endif
#ifndef KX_TEXT
#define KX_TEXT(name)
#endif
#ifndef KX_LANG
#define KX_LANG(name)
#endif
#ifndef KX_SET
#define KX_SET(name)
#endif
#ifndef KX_USB
#define KX_USB(name)
#endif

// Run state
KX_TEXT(Tab_IndexFlg)
KX_TEXT(Cur_FileName)
KX_INT(Cur_FileNum)
KX_INT(Tol_Count)
KX_INT(Page_FileNum)
KX_INT(Page_Count)
// Window texts
KX_LANG(CV_title)
KX_LANG(CV_M_Tilte)
KX_LANG(CV_M_Scramble)
KX_LANG(CV_M_Exit)
// The menu item that opens the file dialog for the tab in front
KX_LANG(CV_M_AddFiles)
KX_LANG(CV_Tab1_Title)
KX_LANG(CV_Tab1_lv1_Col01)
KX_LANG(CV_Tab1_lv1_Col02)
KX_LANG(CV_Tab1_lv1_Col03)
KX_LANG(CV_Tab1_gr1_Title)
KX_LANG(CV_Tab1_ra_Same)
KX_TEXT(CV_Tab1_ra_Mycon)
KX_LANG(CV_Tab1_lv2_Col01)
KX_LANG(CV_Tab1_lv2_Col02)
KX_LANG(CV_Tab1_lv2_Col03)
KX_LANG(CV_Tab1_lbl_DAndD)
KX_LANG(CV_Tab1_Tab3_Tetile)
KX_LANG(CV_Tab1_Tab4_Tetile)
KX_LANG(CV_Tab1_btn_Delete)
KX_LANG(CV_Tab1_btn_Clear)
KX_LANG(CV_Tab1_btn_Change)
KX_LANG(CV_Tab2_Title)
KX_LANG(CV_Tab2_gr1_Title)
KX_LANG(CV_Tab2_ra_Jpeg)
KX_LANG(CV_Tab2_ra_Png)
KX_LANG(CV_Tab2_gr2_Title)
KX_LANG(CV_Tab2_ra_Default)
KX_LANG(CV_Tab2_ra_Dpi1)
KX_LANG(CV_Tab2_ra_Dpi2)
KX_LANG(CV_Tab2_ra_Dpi3)
KX_LANG(CV_Tab2_ra_Dpi4)
KX_LANG(CV_Tab2_lv1_Col01)
KX_LANG(CV_Tab2_lv1_Col02)
KX_LANG(CV_Tab2_lv1_Col03)
KX_LANG(CV_Tab2_ra_Same)
KX_LANG(CV_Tab2_ra_UserPath)
KX_LANG(CV_Tab2_btn_Delete)
KX_LANG(CV_Tab2_btn_Clear)
KX_LANG(CV_Tab2_btn_Change)
KX_LANG(CV_Tab3_Title)
KX_LANG(CV_Tab3_HelpUrl)
KX_LANG(CV_Tab4_Title)
KX_LANG(CV_Tab4_lbl_Title01)
KX_LANG(CV_Tab4_btn_UsbCheck)
KX_LANG(CV_Tab4_lbl_Title02)
KX_LANG(CV_Tab4_tab1_Title)
KX_LANG(CV_Tab4_tab2_Title)
KX_LANG(CV_Tab4_lbl_Title03)
KX_LANG(CV_Tab4_chk_AutoDetection)
KX_LANG(CV_Tab4_chk_Name_Protection)
KX_LANG(CV_Tab4_chk_Body_Protection)
KX_LANG(CV_Tab4_chk_Stream_Protection)
KX_LANG(CV_Tab4_lbl_Title04)
KX_LANG(CV_Tab4_ra_Content)
KX_LANG(CV_Tab4_ra_MyContent)
KX_LANG(CV_Tab4_ra_UserSet)
KX_LANG(CV_Tab4_lbl_Descriptiont01)
KX_LANG(CV_Tab4_lbl_Descriptiont02)
KX_LANG(CV_Tab4_btn_Start)
// Settings
KX_SET(Encryption_name_extension)
KX_SET(Encryption_body_extension)
KX_SET(Stream_extension)
KX_SET(Usb_Key_Protection_Flg)
KX_SET(Stream_Protection_Flg)
KX_SET(SavePath_Type)
KX_SET(SavePath_Value)
// How many media files convert side by side: "AUTO" or a number
KX_SET(FFM_Files_At_Once)
// Whether last time's lists are offered back at start: "ON" (also blank) or "OFF"
KX_SET(Restore_Lists_Flg)
// The folder each tab's add-files dialog opened files from last
KX_SET(AddFiles_Folder_Media)
KX_SET(AddFiles_Folder_Pdf)
KX_SET(AddFiles_Folder_Packaging)
// How many PDFs render side by side: "AUTO" or a number
KX_SET(PDF_Files_At_Once)
// Messages
KX_LANG(Korvex_Msg01)
KX_LANG(Korvex_Msg02)
KX_LANG(Korvex_Msg03)
KX_LANG(Korvex_Msg04)
KX_LANG(Korvex_Msg05)
KX_LANG(Korvex_Msg06)
KX_LANG(Korvex_Msg07)
KX_LANG(Korvex_Msg08)
KX_LANG(Korvex_Msg09)
KX_LANG(Korvex_Msg10)
KX_LANG(Korvex_Msg11)
KX_LANG(Korvex_Msg12)
KX_LANG(Korvex_Msg13)
// The desktop notice at the end of a run: its title ("%1" the tab) and text ("%1" finished, "%2" failed)
KX_LANG(CV_Notice_Title)
KX_LANG(CV_Notice_Body)
// The help tab's text when its browser cannot be loaded ("%1" the reason)
KX_LANG(CV_Help_Missing)
// Why a file failed, ahead of the tool's own line ("%1" the folder, "%2" the free space)
KX_LANG(CV_Why_NoSound)
KX_LANG(CV_Why_NoPicture)
KX_LANG(CV_Why_Damaged)
KX_LANG(CV_Why_NotMedia)
KX_LANG(CV_Why_DiskFull)
KX_LANG(CV_Why_NoPermission)
KX_LANG(CV_Why_NoFolder)
KX_LANG(CV_Why_NoEncoder)
KX_LANG(CV_Why_PdfDamaged)
KX_LANG(CV_Why_PdfProtected)
// A waiting file of last time's lists that no longer exists ("%1" the path)
KX_LANG(CV_Why_Gone)
// The note of a file that finished although its source ended early
KX_LANG(CV_Note_EndedEarly)
// A run: the caption of its Convert button while it works, and the words around its time left ("%1" the time)
KX_LANG(CV_Btn_Stop)
KX_LANG(CV_TimeLeft)
// "Exit & Dismara" could not unmount or power off the medium ("%1" the disk service's reason)
KX_LANG(CV_Msg_EjectFailed)
// What the context menu of the waiting and PDF lists offers for their rows
KX_LANG(CV_Row_Open)
KX_LANG(CV_Row_ShowInFolder)
KX_LANG(CV_Row_Retry)
KX_LANG(CV_Row_MoveUp)
KX_LANG(CV_Row_MoveDown)
KX_LANG(CV_Row_RemoveFinished)
// The bar that offers last time's lists back ("%1" the files not converted) and its two buttons
KX_LANG(CV_Offer_Lists)
KX_LANG(CV_Offer_Restore)
KX_LANG(CV_Offer_Dismiss)
// Said after it when those lists come from a state folder that can no longer be written
KX_LANG(CV_Offer_Moved)
// Texts that once stood only in the code; each has its English text built in where it is used.
// The menu's "Exit & Dismara" and the packaging tab's button of the same name
KX_LANG(CV_M_Dismara)
// The category box's choice of every category
KX_LANG(CV_Tab1_cb_All)
// Media tab messages and status lines ("%1" the conversion's menu text, the size in MB)
KX_LANG(CV_Msg_SelectType)
KX_LANG(CV_Msg_NoFFmpeg)
KX_LANG(CV_Msg_SelectItem)
KX_LANG(CV_Msg_InputFormatError)
KX_LANG(CV_Lbl_ConvertOver)
KX_LANG(CV_Lbl_Size)
// PDF tab: the file-name choice, messages and status lines ("%1" / "%2" pages done and all)
KX_LANG(CV_Tab2_gr5_Title)
KX_LANG(CV_Tab2_ra_FileName2)
KX_LANG(CV_Msg_NoPdfTool)
KX_LANG(CV_Msg_AddFiles)
KX_LANG(CV_Lbl_PdfOver)
// The end of a run that was not stopped: how its files went ("%1" finished, "%2" failed)
KX_LANG(CV_Lbl_Summary)
KX_LANG(CV_Lbl_Processing)
KX_LANG(CV_Lbl_PageCount)
// Packaging tab: the links beside its lists, and the caption of its warning box
KX_LANG(CV_Tab4_lbl_Clear)
KX_LANG(CV_Tab4_lbl_Output)
KX_LANG(CV_Msg_Warning)
// The add-files dialog of each tab: its title, its filter's names ("%1" the patterns)
KX_LANG(CV_Dlg_Title_Media)
KX_LANG(CV_Dlg_Title_Pdf)
KX_LANG(CV_Dlg_Title_Packaging)
KX_LANG(CV_Dlg_Accepted)
KX_LANG(CV_Dlg_AllFiles)
// After the refused files: what the tab takes ("%1" the extensions)
KX_LANG(CV_Msg_Accepted)
// Files whose names are not valid text
KX_LANG(CV_Msg_UnusableNames)
// Convert was pressed while no file of the list waits
KX_LANG(CV_Msg_NothingWaiting)
// The details columns of the waiting list and the PDF list, known before a run
KX_LANG(CV_Tab1_lv2_Col04)
KX_LANG(CV_Tab1_lv2_Col05)
KX_LANG(CV_Tab1_lv2_Col06)
KX_LANG(CV_Tab1_lv2_Col07)
KX_LANG(CV_Tab2_lv1_Col04)
// The line under each list: the waiting files ("%1") and their length or pages ("%2")
KX_LANG(CV_Lbl_TotalMedia)
KX_LANG(CV_Lbl_TotalPdf)
// The same for one waiting file
KX_LANG(CV_Lbl_OneMedia)
KX_LANG(CV_Lbl_OnePdf)
// Names a screen reader reads for controls without a caption of their own; the folder
// pickers' name is their tooltip too
KX_LANG(CV_Acc_ChooseFolder)
KX_LANG(CV_Acc_Comment)
KX_LANG(CV_Acc_Description)
KX_LANG(CV_Acc_PdfFiles)
KX_LANG(CV_Acc_OtherFolder)
// Nothing could open a file or its folder ("%1" the file)
KX_LANG(CV_Msg_CannotOpen)
// Playback medium
KX_USB(UsbInfoPath)
KX_USB(UsbInfo_Vid)
KX_USB(UsbInfo_Pid)
KX_USB(UsbInfo_Serial)
KX_USB(UsbInfo_Key)
KX_USB(UsbInfo_AdminPwd)
KX_USB(UsbInfo_UserPwd)
KX_USB(UsbInfo_UserDay)
KX_USB(UsbInfo_UserTime)
KX_USB(UsbInfo_Folder)
KX_USB(UsbInfo_Save)
KX_USB(UsbInfo_AdminMail)
KX_USB(UsbInfo_UserMail)
KX_USB(UsbHelp_Url)

#undef KX_INT
#undef KX_TEXT
#undef KX_LANG
#undef KX_SET
#undef KX_USB
