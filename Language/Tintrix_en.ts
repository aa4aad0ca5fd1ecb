<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ApproachSearch</name>
    <message>
        <source>ApproachSearch</source>
        <translation>Approach Search</translation>
    </message>
    <message>
        <source>FileType</source>
        <translation>FileType</translation>
    </message>
    <message>
        <source>Source Curve</source>
        <translation>Source Curve</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Criterion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MI</source>
        <translation>MI</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>dE*</source>
        <translation>dE*</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>spectrum</source>
        <translation>spectrum</translation>
    </message>
    <message>
        <source>standard</source>
        <translation>standard</translation>
    </message>
    <message>
        <source>formula</source>
        <translation>formula</translation>
    </message>
    <message>
        <source>please set the source curve!</source>
        <translation>please set the source curve!</translation>
    </message>
</context>
<context>
    <name>AutomaticColorMatching</name>
    <message>
        <source>Automatic Color Matching</source>
        <translation>Automatic Color Matching</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>sample</source>
        <translation>sample</translation>
    </message>
    <message>
        <source>save</source>
        <translation>Save formula</translation>
    </message>
    <message>
        <source>save to text</source>
        <translation>save formula to text</translation>
    </message>
    <message>
        <source>file</source>
        <translation>file</translation>
    </message>
    <message>
        <source>colorant</source>
        <translation>colorant</translation>
    </message>
    <message>
        <source>concentration</source>
        <translation>concentration</translation>
    </message>
    <message>
        <source>curve</source>
        <translation>curve</translation>
    </message>
    <message>
        <source>coord</source>
        <translation>coord</translation>
    </message>
    <message>
        <source>Please set a standard!</source>
        <translation>Please set a standard!</translation>
    </message>
    <message>
        <source>please choice the formula!!</source>
        <translation>please choice the formula!!</translation>
    </message>
    <message>
        <source>Please choose a color formula!</source>
        <translation>Please choose a color formula!</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>File name or color material name cannot be empty!</source>
        <translation>File name or color material name cannot be empty!</translation>
    </message>
    <message>
        <source>Save Finished!</source>
        <translation>Save Finished!</translation>
    </message>
    <message>
        <source>save color formula data</source>
        <translation>save color formula data</translation>
    </message>
    <message>
        <source>Please select a save path!</source>
        <translation>Please select a save path!</translation>
    </message>
    <message>
        <source>Saving color recipe failed!</source>
        <translation>Saving color recipe failed!</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>close?</translation>
    </message>
    <message>
        <source>Now it is automatic color matching. Do you want to stop?</source>
        <translation>Now it is automatic color matching. Do you want to stop?</translation>
    </message>
    <message>
        <source>The colorant %1 of the colorant file %2 has no K or S coefficients: nothing was matched.</source>
        <translation>The colorant %1 of the colorant file %2 has no K or S coefficients: nothing was matched.</translation>
    </message>
    <message>
        <source>The colorant library of %1 could not be read: %2. Nothing was matched; try again later.</source>
        <translation>The colorant library of %1 could not be read: %2. Nothing was matched; try again later.</translation>
    </message>
</context>
<context>
    <name>kq::Spectrometer</name>
    <message>
        <source>The spectrometer calibration is &lt;a style=&quot;color: Green;&quot;&gt;successful&lt;/a&gt;!</source>
        <translation>The spectrometer calibration is &lt;a style=&quot;color: Green;&quot;&gt;successful&lt;/a&gt;!</translation>
    </message>
    <message>
        <source>The spectrometer calibration is &lt;a style=&quot;color: Red;&quot;&gt;failed&lt;/a&gt;!</source>
        <translation>The spectrometer calibration is &lt;a style=&quot;color: Red;&quot;&gt;failed&lt;/a&gt;!</translation>
    </message>
    <message>
        <source>Spectrometer measurement instruction sent &lt;a style=&quot;color: Red;&quot;&gt;error&lt;/a&gt;!</source>
        <translation>Spectrometer measurement instruction sent &lt;a style=&quot;color: Red;&quot;&gt;error&lt;/a&gt;!</translation>
    </message>
    <message>
        <source>Spectrometer measurement data is &lt;a style=&quot;color: Green;&quot;&gt;successful&lt;/a&gt;!</source>
        <translation>Spectrometer measurement data is &lt;a style=&quot;color: Green;&quot;&gt;successful&lt;/a&gt;!</translation>
    </message>
</context>
<context>
    <name>kq::TxSql</name>
    <message>
        <source>A recipe of %1 colorants cannot be saved: a recipe holds at most %2.</source>
        <translation>A recipe of %1 colorants cannot be saved: a recipe holds at most %2.</translation>
    </message>
    <message>
        <source>The quantity for formulation must be above 0 to save a recipe.</source>
        <translation>The quantity for formulation must be above 0 to save a recipe.</translation>
    </message>
    <message>
        <source>The colour database %1 could not be used: %2. Nothing was changed; try again later.</source>
        <translation>The colour database %1 could not be used: %2. Nothing was changed; try again later.</translation>
    </message>
    <message>
        <source>recipe name</source>
        <translation>recipe name</translation>
    </message>
    <message>
        <source>formula file</source>
        <translation>formula file</translation>
    </message>
    <message>
        <source>file name</source>
        <translation>file name</translation>
    </message>
    <message>
        <source>name of entry %1</source>
        <translation>name of entry %1</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>colorant name</source>
        <translation>colorant name</translation>
    </message>
    <message>
        <source>colorant file</source>
        <translation>colorant file</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Question</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Critical</source>
        <translation>Critical</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Colors</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>Visible</translation>
    </message>
    <message>
        <source>No items selected!</source>
        <translation>No items selected!</translation>
    </message>
    <message>
        <source>Please set a standard!</source>
        <translation>Please set a standard!</translation>
    </message>
    <message>
        <source>Loaded modules</source>
        <translation>Loaded modules</translation>
    </message>
    <message>
        <source>Established connections</source>
        <translation>Established connections</translation>
    </message>
</context>
<context>
    <name>CreateDatabase</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>DataBase Name:</source>
        <translation>DataBase Name:</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Please insert the database name!</source>
        <translation>Please insert the database name!</translation>
    </message>
</context>
<context>
    <name>TestRecipe</name>
    <message>
        <source>配方修改</source>
        <translation>Modify Recipe</translation>
    </message>
    <message>
        <source>色料文件</source>
        <translation>Colorant File</translation>
    </message>
    <message>
        <source>生成</source>
        <translation>Make</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>色料</source>
        <translation>Colorant</translation>
    </message>
    <message>
        <source>总数:</source>
        <translation>Total:</translation>
    </message>
    <message>
        <source>(None)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手动</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warnning</translation>
    </message>
    <message>
        <source>请输入色料量!</source>
        <translation>Please insert the colorant qulity!</translation>
    </message>
    <message>
        <source>请确认输入的色料量</source>
        <translation>Please insert the right colorant quality!</translation>
    </message>
    <message>
        <source>所选色料不在当前色料文件中</source>
        <translation>The chosen colorant is not in the current colorant file</translation>
    </message>
    <message>
        <source>色料缺少K或S系数</source>
        <translation>The colorant has no K or S coefficients</translation>
    </message>
</context>
<context>
    <name>Warehouse</name>
    <message>
        <source>Module</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>spectrum</source>
        <translation>spectrum</translation>
    </message>
    <message>
        <source>standard</source>
        <translation>standard</translation>
    </message>
    <message>
        <source>formula</source>
        <translation>formula</translation>
    </message>
    <message>
        <source>colorant</source>
        <translation>colorant</translation>
    </message>
    <message>
        <source>Make a Sample</source>
        <translation>Make a Sample</translation>
    </message>
</context>
<context>
    <name>warehouse</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>FileDialog</name>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>FileType</source>
        <translation>FileType</translation>
    </message>
    <message>
        <source>search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Spectral</source>
        <translation>Spectral</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Formulas</source>
        <translation>Formulas</translation>
    </message>
    <message>
        <source>%: replace zero or many char;
 _: replace one char;
 [^charlist]:one char not in the list ;
 [charlist]: one char in the list;
</source>
        <translation>%: replace zero or many char;
 _: replace one char;
 [^charlist]:one char not in the list ;
 [charlist]: one char in the list;
</translation>
    </message>
    <message>
        <source>warnning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>please insert the colorant/spectrum/file to search!!</source>
        <translation>please insert the colorant/spectrum/file to search!!</translation>
    </message>
    <message>
        <source>no record!!</source>
        <translation>no record!!</translation>
    </message>
</context>
<context>
    <name>FittingToolBar</name>
    <message>
        <source>Min Scale</source>
        <translation>Min Scale</translation>
    </message>
    <message>
        <source>Max Scale</source>
        <translation>Max Scale</translation>
    </message>
</context>
<context>
    <name>FittingView</name>
    <message>
        <source>Fitting K&amp;S</source>
        <translation>Fitting K&amp;S</translation>
    </message>
    <message>
        <source>Consistence</source>
        <translation>Consistence</translation>
    </message>
    <message>
        <source>K</source>
        <translation>K</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
</context>
<context>
    <name>FormulaSaveDlg</name>
    <message>
        <source>setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>formula name</source>
        <translation>formula name</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>please insert the file name!!</source>
        <translation>please insert the file name!!</translation>
    </message>
</context>
<context>
    <name>DataBaseManager</name>
    <message>
        <source>Modify Database</source>
        <translation>Modify Database</translation>
    </message>
    <message>
        <source>database modify</source>
        <translation>database manager</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>delete</translation>
    </message>
    <message>
        <source>Colorant Manager</source>
        <translation>Colorant Manager</translation>
    </message>
    <message>
        <source>Colorant File</source>
        <translation>Colorant File</translation>
    </message>
    <message>
        <source>Colorant</source>
        <translation>Colorant</translation>
    </message>
    <message>
        <source>roll back</source>
        <translation>roll back</translation>
    </message>
    <message>
        <source>tableModel</source>
        <translation>tableModel</translation>
    </message>
    <message>
        <source>数据库错误: %1</source>
        <translation>database error:%1</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>confirm</translation>
    </message>
    <message>
        <source>Do you sure to remove the %1 of %2?</source>
        <translation>Do you sure to remove the %1 of %2?</translation>
    </message>
    <message>
        <source>please insert the colorant file!</source>
        <translation>please insert the colorant file!</translation>
    </message>
    <message>
        <source>please insert the colorant</source>
        <translation>please insert the colorant</translation>
    </message>
    <message>
        <source>can't find the record! please confirm!</source>
        <translation>can't find the record! please confirm!</translation>
    </message>
    <message>
        <source>Delete finished!</source>
        <translation>Delete finished!</translation>
    </message>
    <message>
        <source>roll back finished!</source>
        <translation>roll back finished!</translation>
    </message>
    <message>
        <source>no back to roll back</source>
        <translation>no back to roll back</translation>
    </message>
</context>
<context>
    <name>QualityControlSaveDialog</name>
    <message>
        <source>SaveData</source>
        <translation>SaveData</translation>
    </message>
    <message>
        <source>FileType</source>
        <translation>FileType</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Elements</source>
        <translation>Elements</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Spectral</source>
        <translation>Spectral</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Please select at least one item!</source>
        <translation>Please select at least one item!</translation>
    </message>
    <message>
        <source>Please enter a save file name!</source>
        <translation>Please enter a save file name!</translation>
    </message>
    <message>
        <source>Save success!</source>
        <translation>Save success!</translation>
    </message>
    <message>
        <source>Save failed:%1</source>
        <translation>Save failed:%1</translation>
    </message>
</context>
<context>
    <name>Characterization</name>
    <message>
        <source>Characterization</source>
        <translation>Characterization</translation>
    </message>
    <message>
        <source>Colorant File</source>
        <translation>Colorant File</translation>
    </message>
    <message>
        <source>Colorant</source>
        <translation>Colorant</translation>
    </message>
    <message>
        <source>Spectral File</source>
        <translation>Spectral File</translation>
    </message>
    <message>
        <source>Fitting K values</source>
        <translation>Fitting K values</translation>
    </message>
    <message>
        <source>Fitting S values</source>
        <translation>Fitting S values</translation>
    </message>
    <message>
        <source>Fitting only</source>
        <translation>Fitting only</translation>
    </message>
    <message>
        <source>S values only</source>
        <translation>S values only</translation>
    </message>
    <message>
        <source>Test on the roots</source>
        <translation>Test on the roots</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>K</source>
        <translation>K</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>Use all</source>
        <translation>Use all</translation>
    </message>
    <message>
        <source>Used</source>
        <translation>Used</translation>
    </message>
    <message>
        <source>Not used</source>
        <translation>Not used</translation>
    </message>
    <message>
        <source>Letdown</source>
        <translation>Letdown</translation>
    </message>
    <message>
        <source>Concentration</source>
        <translation>Concentration</translation>
    </message>
    <message>
        <source>Price</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>K1</source>
        <translation>K1</translation>
    </message>
    <message>
        <source>0~100</source>
        <translation>0~100</translation>
    </message>
    <message>
        <source>price</source>
        <translation>price</translation>
    </message>
    <message>
        <source>0.1~4.0</source>
        <translation>0.1~4.0</translation>
    </message>
    <message>
        <source>Colorant to mix</source>
        <translation>Colorant to mix</translation>
    </message>
    <message>
        <source>K&amp;&amp;S</source>
        <translation>K&amp;&amp;S</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verify</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Nature</source>
        <translation>Nature</translation>
    </message>
    <message>
        <source>White</source>
        <translation>White</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>Linear</translation>
    </message>
    <message>
        <source>Polynomial 1</source>
        <translation>Polynomial 1</translation>
    </message>
    <message>
        <source>Polynomial 2</source>
        <translation>Polynomial 2</translation>
    </message>
    <message>
        <source>Polynomial 3</source>
        <translation>Polynomial 3</translation>
    </message>
    <message>
        <source>Polynomial 4</source>
        <translation>Polynomial 4</translation>
    </message>
    <message>
        <source>name</source>
        <translation>name</translation>
    </message>
    <message>
        <source>%1nm</source>
        <translation>%1nm</translation>
    </message>
    <message>
        <source>mean</source>
        <translation>mean</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>N/A</translation>
    </message>
    <message>
        <source>0.0</source>
        <translation>0.0</translation>
    </message>
    <message>
        <source>please insert the values(0 ~ 100)!</source>
        <translation>please insert the values(0 ~ 100)!</translation>
    </message>
    <message>
        <source>You must input a colorant file name!</source>
        <translation>You must input a colorant file name!</translation>
    </message>
    <message>
        <source>You must input a colorant name!</source>
        <translation>You must input a colorant name!</translation>
    </message>
    <message>
        <source>You must input the spectres files!!</source>
        <translation>You must input the spectres files!!</translation>
    </message>
    <message>
        <source>Unable to manipulate empty data!</source>
        <translation>Unable to manipulate empty data!</translation>
    </message>
    <message>
        <source>ka2 kb2 kc2 kd2 query failed!</source>
        <translation>ka2 kb2 kc2 kd2 query failed!</translation>
    </message>
    <message>
        <source>Incorrect K1 value!</source>
        <translation>Incorrect K1 value!</translation>
    </message>
    <message>
        <source>please input the price!!</source>
        <translation>please input the price!!</translation>
    </message>
    <message>
        <source>At most 21 letdowns can be characterized together!</source>
        <translation>At most 21 letdowns can be characterized together!</translation>
    </message>
    <message>
        <source>There is no curve to determine K1 from!</source>
        <translation>There is no curve to determine K1 from!</translation>
    </message>
    <message>
        <source>please insert the color file!!</source>
        <translation>please insert the color file!!</translation>
    </message>
    <message>
        <source>please insert the color!!</source>
        <translation>please insert the color!!</translation>
    </message>
    <message>
        <source>please insert the  concentration!</source>
        <translation>please insert the  concentration!</translation>
    </message>
    <message>
        <source>The concentration of %1 must be above 0 and at most 100!</source>
        <translation>The concentration of %1 must be above 0 and at most 100!</translation>
    </message>
    <message>
        <source>Unable to export empty data!</source>
        <translation>Unable to export empty data!</translation>
    </message>
    <message>
        <source>Unable to save empty data!</source>
        <translation>Unable to save empty data!</translation>
    </message>
    <message>
        <source>Please enter a colorant name!</source>
        <translation>Please enter a colorant name!</translation>
    </message>
    <message>
        <source>Save success</source>
        <translation>Save success</translation>
    </message>
    <message>
        <source>Save failed!</source>
        <translation>Save failed!</translation>
    </message>
</context>
<context>
    <name>CIEYxyDiagram</name>
    <message>
        <source>CIE Yxy</source>
        <translation>CIE Yxy</translation>
    </message>
</context>
<context>
    <name>ColorStrengthDialog</name>
    <message>
        <source>Color strength</source>
        <translation>Color strength</translation>
    </message>
    <message>
        <source>Visualisation</source>
        <translation>Visualisation</translation>
    </message>
    <message>
        <source>Standar</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Sample</translation>
    </message>
    <message>
        <source>From</source>
        <translation>From</translation>
    </message>
    <message>
        <source>To</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>save file</source>
        <translation>save file</translation>
    </message>
    <message>
        <source>The file could not be saved:</source>
        <translation>The file could not be saved:</translation>
    </message>
    <message>
        <source>The colour strength needs the spectra of the standard and the sample, with reflectances above 0 % and below 100 %: %1 nm cannot be used.</source>
        <translation>The colour strength needs the spectra of the standard and the sample, with reflectances above 0 % and below 100 %: %1 nm cannot be used.</translation>
    </message>
</context>
<context>
    <name>CorrectionFormula</name>
    <message>
        <source>CorrectionFormula</source>
        <translation>Correction Formula</translation>
    </message>
    <message>
        <source>Expert Correction</source>
        <translation>Expert Correction</translation>
    </message>
    <message>
        <source>Colorant File</source>
        <translation>Colorant File</translation>
    </message>
    <message>
        <source>Curve</source>
        <translation>Curve</translation>
    </message>
    <message>
        <source>Coordinates</source>
        <translation>Coordinates</translation>
    </message>
    <message>
        <source>Repro #1</source>
        <translation>Repro #1</translation>
    </message>
    <message>
        <source>Repro #2</source>
        <translation>Repro #2</translation>
    </message>
    <message>
        <source>Repro 1</source>
        <translation>Repro #1</translation>
    </message>
    <message>
        <source>Repro 2</source>
        <translation>Repro #2</translation>
    </message>
    <message>
        <source>Initialization</source>
        <translation>Initialization</translation>
    </message>
    <message>
        <source>Automation</source>
        <translation>Automation</translation>
    </message>
    <message>
        <source>Optimisation</source>
        <translation>Optimisation</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Colorants</source>
        <translation>Colorants</translation>
    </message>
    <message>
        <source>Fixed Qty</source>
        <translation>Fixed Qty</translation>
    </message>
    <message>
        <source>Total Quantity</source>
        <translation>Total Quantity</translation>
    </message>
    <message>
        <source>Please set the standard!</source>
        <translation>Please set the standard!</translation>
    </message>
    <message>
        <source>It needs at least 2 colorants!</source>
        <translation>It needs at least 2 colorants!</translation>
    </message>
    <message>
        <source>Please insert the repro 1</source>
        <translation>Please insert the repro 1!</translation>
    </message>
    <message>
        <source>please insert the concentration! </source>
        <translation>please insert the concentration! </translation>
    </message>
    <message>
        <source>please insert the repro 2!</source>
        <translation>please insert the repro 2!</translation>
    </message>
    <message>
        <source>correct</source>
        <translation>correct</translation>
    </message>
    <message>
        <source>The colorant %1 is not in the colorant file %2.</source>
        <translation>The colorant %1 is not in the colorant file %2.</translation>
    </message>
    <message>
        <source>The colorant %1 has no K and S coefficients in the colorant file %2.</source>
        <translation>The colorant %1 has no K and S coefficients in the colorant file %2.</translation>
    </message>
    <message>
        <source>Please initialize first!</source>
        <translation>Please initialize first!</translation>
    </message>
    <message>
        <source>please set the standard!!</source>
        <translation>please set the standard!!</translation>
    </message>
    <message>
        <source>please set the concentration!</source>
        <translation>please set the concentration!</translation>
    </message>
    <message>
        <source>It needs at least %1 colorants</source>
        <translation>It needs at least %1 colorants</translation>
    </message>
    <message>
        <source>Cancel Save</source>
        <translation>Cancel Save</translation>
    </message>
    <message>
        <source>Save Finished!!</source>
        <translation>Save Finished!!</translation>
    </message>
</context>
<context>
    <name>Indice</name>
    <message>
        <source>Indicate</source>
        <translation>Indicate</translation>
    </message>
    <message>
        <source>=</source>
        <translation>=</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>SpectralCurveView</name>
    <message>
        <source>SpectralCurve</source>
        <translation>SpectralCurve</translation>
    </message>
    <message>
        <source>Save the chart</source>
        <translation>Save the chart</translation>
    </message>
    <message>
        <source>save success!</source>
        <translation>save success!</translation>
    </message>
    <message>
        <source>path:</source>
        <translation>path:</translation>
    </message>
    <message>
        <source>The chart could not be saved:</source>
        <translation>The chart could not be saved:</translation>
    </message>
</context>
<context>
    <name>Spectrometer</name>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the measure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>automatic color matching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configuration options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configutation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>White calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Black calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The spectrometer device is connected &lt;a style=&quot;color: Green;&quot;&gt;properly&lt;/a&gt;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrometer device connected &lt;a style=&quot;color: Green;&quot;&gt;successfully&lt;/a&gt;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrometer device connection &lt;a style=&quot;color: Red;&quot;&gt;failed&lt;/a&gt;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a style=&quot;color: Red;&quot;&gt;Failed&lt;/a&gt; to find the spectrometer device, please confirm that the device is connected properly!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device status query &lt;a style=&quot;color: Green;&quot;&gt;succeeded&lt;/a&gt;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrometer device removed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The spectrometer whiteboard correction command was sent &lt;a style=&quot;color: Green;&quot;&gt;successful&lt;/a&gt;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrometer whiteboard calibration &lt;a style=&quot;color: Red;&quot;&gt;failed&lt;/a&gt;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The spectrometer blackboard correction command was sent &lt;a style=&quot;color: Green;&quot;&gt;successful&lt;/a&gt;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrometer blackboard calibration &lt;a style=&quot;color: Red;&quot;&gt;failed&lt;/a&gt;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a style=&quot;color: Red;&quot;&gt;Please enter the spectral data name&lt;/a&gt;!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Spectrometernew</name>
    <message>
        <source>Spectrometer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mesure</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>name</source>
        <translation>name</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AutoMatch</source>
        <translation>AutoMatch</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>zeroCalibration</source>
        <translation>zeroCal</translation>
    </message>
    <message>
        <source>whiteCalibration</source>
        <translation>whiteCal</translation>
    </message>
    <message>
        <source>Connect status:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Connect success!</source>
        <translation>Connect success!</translation>
    </message>
    <message>
        <source>Connect fail!</source>
        <translation>Connect fail!</translation>
    </message>
    <message>
        <source>ZeroCalibration success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZeroCalibration failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WhiteCalibration success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WhiteCalibration failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>measure success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>measure failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QualityControl</name>
    <message>
        <source>QualityControl</source>
        <translation>QualityControl</translation>
    </message>
    <message>
        <source>Qulity Control</source>
        <translation>Qulity Control</translation>
    </message>
    <message>
        <source>Result under</source>
        <translation>Result under</translation>
    </message>
    <message>
        <source>Visualisation</source>
        <translation>Visualisation</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Sample</translation>
    </message>
    <message>
        <source>Make a Standard</source>
        <translation>Make a Standard</translation>
    </message>
    <message>
        <source>Metamerism</source>
        <translation>Metamerism</translation>
    </message>
    <message>
        <source>Trends</source>
        <translation>Trends</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>LabTrendsView</source>
        <translation>Lab Trend</translation>
    </message>
    <message>
        <source>Please set a standard and a sample</source>
        <translation>Please set a standard and a sample</translation>
    </message>
    <message>
        <source>This entry has no spectrum: click a measured entry.</source>
        <translation>This entry has no spectrum: click a measured entry.</translation>
    </message>
    <message>
        <source>The white background measurement must have a Y above 0.</source>
        <translation>The white background measurement must have a Y above 0.</translation>
    </message>
</context>
<context>
    <name>Metamerism</name>
    <message>
        <source>Metamerism</source>
        <translation>Metamerism</translation>
    </message>
    <message>
        <source>Standar</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Sample</translation>
    </message>
</context>
<context>
    <name>OpacityCalculate</name>
    <message>
        <source>Opacity</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>Click on white background measurement</source>
        <translation>Click on white background measurement</translation>
    </message>
    <message>
        <source>Click on black background measurement</source>
        <translation>Click on black background measurement</translation>
    </message>
    <message>
        <source>opacity:</source>
        <translation>opacity:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>The colour database %1 can be used again.</source>
        <translation>The colour database %1 can be used again.</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Formula</source>
        <translation>Formula</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>Keyboard</translation>
    </message>
    <message>
        <source>keyboard</source>
        <translation>keyboard</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Configure</translation>
    </message>
    <message>
        <source>configure</source>
        <translation>configure</translation>
    </message>
    <message>
        <source>QualityControl</source>
        <translation>QualityControl</translation>
    </message>
    <message>
        <source>qualityControl</source>
        <translation>qualityControl</translation>
    </message>
    <message>
        <source>Spectrometer</source>
        <translation>Spectrometer</translation>
    </message>
    <message>
        <source>spectrometer</source>
        <translation>spectrometer</translation>
    </message>
    <message>
        <source>FormulationByCombinations</source>
        <translation>FormulationByCombinations</translation>
    </message>
    <message>
        <source>formulationByCombinations</source>
        <translation>formulationByCombinations</translation>
    </message>
    <message>
        <source>Characterization</source>
        <translation>Characterization</translation>
    </message>
    <message>
        <source>characterization</source>
        <translation>characterization</translation>
    </message>
    <message>
        <source>file</source>
        <translation>file</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>chinese</source>
        <translation>chinese</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>english</source>
        <translation>english</translation>
    </message>
    <message>
        <source>SpectralCurve</source>
        <translation>SpectralCurve</translation>
    </message>
    <message>
        <source>spectralCurve</source>
        <translation>spectralCurve</translation>
    </message>
    <message>
        <source>Calculate W1 and Y1</source>
        <translation>Calculate W1 and Y1</translation>
    </message>
    <message>
        <source>calculate W1 and Y1</source>
        <translation>calculate W1 and Y1</translation>
    </message>
    <message>
        <source>ChangeLog</source>
        <translation>ChangeLog</translation>
    </message>
    <message>
        <source>changeLog</source>
        <translation>changeLog</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>about</source>
        <translation>about</translation>
    </message>
    <message>
        <source>Color strength</source>
        <translation>Color strength</translation>
    </message>
    <message>
        <source>color strength</source>
        <translation>color strength</translation>
    </message>
    <message>
        <source>Help document</source>
        <translation>Help document</translation>
    </message>
    <message>
        <source>help document</source>
        <translation>help document</translation>
    </message>
    <message>
        <source>Automatic/Manual formula</source>
        <translation>Automatic/Manual formula</translation>
    </message>
    <message>
        <source>Correction formula</source>
        <translation>Correction formula</translation>
    </message>
    <message>
        <source>correction formula</source>
        <translation>correction formula</translation>
    </message>
    <message>
        <source>LabCross</source>
        <translation>LabCross</translation>
    </message>
    <message>
        <source>labCross</source>
        <translation>labCross</translation>
    </message>
    <message>
        <source>ApproachSearch</source>
        <translation>ApproachSearch</translation>
    </message>
    <message>
        <source>approachSearch</source>
        <translation>approachSearch</translation>
    </message>
    <message>
        <source>By Concentration...</source>
        <translation>By Concentration...</translation>
    </message>
    <message>
        <source>By WaveLength..</source>
        <translation>By WaveLength</translation>
    </message>
    <message>
        <source>FittingKS</source>
        <translation>K&amp;S Fitting</translation>
    </message>
    <message>
        <source>Automatic color matching</source>
        <translation>Automatic color matching</translation>
    </message>
    <message>
        <source>Modify DataBases</source>
        <translation>Modify DataBases</translation>
    </message>
    <message>
        <source>CIE Yxy Diagram</source>
        <translation>CIE Yxy Diagram</translation>
    </message>
    <message>
        <source>Opacity Calculate</source>
        <translation>Opacity Calculate</translation>
    </message>
    <message>
        <source>R457</source>
        <translation>R457</translation>
    </message>
    <message>
        <source>WIE 313</source>
        <translation>WIE 313</translation>
    </message>
    <message>
        <source>YI 313</source>
        <translation>YI 313</translation>
    </message>
    <message>
        <source>YI D1925</source>
        <translation>YI D1925</translation>
    </message>
    <message>
        <source>WI CIE</source>
        <translation>WI CIE</translation>
    </message>
    <message>
        <source>Spectrometers</source>
        <translation>Spectrometers</translation>
    </message>
    <message>
        <source>Modify  Recipe</source>
        <translation>Modify  Recipe</translation>
    </message>
    <message>
        <source>SpectralCurveView</source>
        <translation>SpectralCurveView</translation>
    </message>
    <message>
        <source>Please set a standard and a sample</source>
        <translation>Please set a standard and a sample</translation>
    </message>
    <message>
        <source>Critical</source>
        <translation>Critical</translation>
    </message>
    <message>
        <source>You should be in Yxy system!</source>
        <translation>You should be in Yxy system</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>LabCrossView</source>
        <translation>LabCross</translation>
    </message>
    <message>
        <source>Fitting</source>
        <translation>Fitting</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Built on %1 %2&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;Built on %1 %2&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Version %1&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;Version %1&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;h2&gt;System Requirements&lt;/h2&gt;</source>
        <translation>&lt;h2&gt;System Requirements&lt;/h2&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Windows 7 or later&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;Windows 7 or later&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;4GB(or more)RAM&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;4GB(or more)RAM&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;At least 100MB free hard disk space(for installation)&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;At least 100MB free hard disk space(for installation)&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Available USB port(for USB logger interface cable)&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;Available USB port(for USB logger interface cable)&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>indexes</source>
        <translation>indexes</translation>
    </message>
    <message>
        <source>Please choose the sample!!</source>
        <translation>Please choose the sample!!</translation>
    </message>
    <message>
        <source>You should be in XYZ system - 2 observer</source>
        <translation>You should be in XYZ system - 2 observer</translation>
    </message>
    <message>
        <source>Please choose Yxy system!</source>
        <translation>Please choose Yxy system!</translation>
    </message>
    <message>
        <source>The user manual could not be opened. You can open it by hand: %1</source>
        <translation>The user manual could not be opened. You can open it by hand: %1</translation>
    </message>
</context>
<context>
    <name>KeyboardDialog</name>
    <message>
        <source>Keyboard input</source>
        <translation>Keyboard input</translation>
    </message>
    <message>
        <source>Reflectance</source>
        <translation>Reflectance</translation>
    </message>
    <message>
        <source>Spectral reflectance [0.0~∞]</source>
        <translation>Spectral reflectance [0.0~∞]</translation>
    </message>
    <message>
        <source>Coordinates</source>
        <translation>Coordinates</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>reflectance at %1 nm</source>
        <translation>reflectance at %1 nm</translation>
    </message>
</context>
<context>
    <name>KSCurve2ByWaveLength</name>
    <message>
        <source>Fitting K&amp;S(By WaveLength)</source>
        <translation>Fitting K&amp;S(By WaveLength）</translation>
    </message>
    <message>
        <source>Min Scale</source>
        <translation>Min Scale</translation>
    </message>
    <message>
        <source>Max Scale</source>
        <translation>Max Scale</translation>
    </message>
    <message>
        <source>K</source>
        <translation>K</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
</context>
<context>
    <name>KsLessageCurve</name>
    <message>
        <source>KS  Lessage</source>
        <translation>KS  Lessage</translation>
    </message>
    <message>
        <source>最小比例</source>
        <translation>Min Scale</translation>
    </message>
    <message>
        <source>最大比例</source>
        <translation>Max Scale</translation>
    </message>
    <message>
        <source>nm</source>
        <translation>nm</translation>
    </message>
    <message>
        <source>K</source>
        <translation>K</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
</context>
<context>
    <name>Configure</name>
    <message>
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Database </source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Illuminant</source>
        <translation>Illuminant</translation>
    </message>
    <message>
        <source>Observer</source>
        <translation>Observer</translation>
    </message>
    <message>
        <source>Color Matching</source>
        <translation>Color Matching</translation>
    </message>
    <message>
        <source>CIE Formula</source>
        <translation>CIE Formula</translation>
    </message>
    <message>
        <source>Default database:</source>
        <translation>Default database:</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Illuminant 1:</source>
        <translation>Illuminant 1:</translation>
    </message>
    <message>
        <source>Illuminant 2:</source>
        <translation>Illuminant 2:</translation>
    </message>
    <message>
        <source>Illuminant 3:</source>
        <translation>Illuminant 3:</translation>
    </message>
    <message>
        <source>Observer:</source>
        <translation>Observer:</translation>
    </message>
    <message>
        <source>Number of iterations</source>
        <translation>Number of iterations</translation>
    </message>
    <message>
        <source>Quantity for formulation</source>
        <translation>Quantity for formulation</translation>
    </message>
    <message>
        <source>Maixnum quantity to add</source>
        <translation>Maixnum quantity to add</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Diff</source>
        <translation>Diff</translation>
    </message>
    <message>
        <source>Tolerance</source>
        <translation>Tolerance</translation>
    </message>
    <message>
        <source>Warning tolerance</source>
        <translation>Warning tolerance</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>High</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>tx::gui::Configure</name>
    <message>
        <source>Create database</source>
        <translation>Create database</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>create database failed!!</source>
        <translation>create database failed!!</translation>
    </message>
    <message>
        <source>this database can't be deleted!!</source>
        <translation>this database can't be deleted!!</translation>
    </message>
    <message>
        <source>warnning</source>
        <translation>Warning</translation>
    </message>
</context>
<context>
    <name>kq::StoredValueCheck</name>
    <message>
        <source>Nothing was stored: %1 = %2 is outside %3.</source>
        <translation>Nothing was stored: %1 = %2 is outside %3.</translation>
    </message>
    <message>
        <source>Nothing was stored: the %1 is empty.</source>
        <translation>Nothing was stored: the %1 is empty.</translation>
    </message>
    <message>
        <source>Nothing was stored: the %1 holds a NUL character.</source>
        <translation>Nothing was stored: the %1 holds a NUL character.</translation>
    </message>
</context>
<context>
    <name>ColorantStore</name>
    <message>
        <source>colorant name</source>
        <translation>colorant name</translation>
    </message>
    <message>
        <source>colorant file</source>
        <translation>colorant file</translation>
    </message>
    <message>
        <source>%1 of the letdown %2</source>
        <translation>%1 of the letdown %2</translation>
    </message>
</context>
<context>
    <name>kq::RowidTableModel</name>
    <message>
        <source>%1 of row %2</source>
        <translation>%1 of row %2</translation>
    </message>
</context>
</TS>
